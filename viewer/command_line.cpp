/*
 * Turns the inspector's arguments into LentiOptions in one pass, then checks how they combine. A
 * compare run needs exactly two images and no listing or --json. Otherwise, once a function name
 * after --code is taken out, at most one image may remain. Errors are thrown as UsageError
 * carrying whether --compare appeared, and HelpText gives the usage text.
 */
#include "viewer/command_line.h"

#include <algorithm>

namespace lenti {

LentiOptions ParseCommandLine(const std::vector<std::string>& args) {
  LentiOptions options;
  // Known before any error, which it gives its exit code.
  const auto optionsEnd = std::find(args.begin(), args.end(), "--");
  options.compare = std::find(args.begin(), optionsEnd, "--compare") != optionsEnd;
  auto fail = [&options](const std::string& message) -> UsageError {
    return UsageError{message, options.compare};
  };

  std::vector<std::string> positional;
  bool optionsEnded = false;
  bool afterCode = false;
  std::optional<size_t> codeArgument;  // the positional argument that follows --code
  for (const std::string& arg : args) {
    // A lone "-" is not an option, and once "--" has been seen nothing is; both go to the
    // positional arguments.
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    // The index is taken before the push, so it is this argument's own. afterCode is cleared on
    // every argument, so only a non-option argument right after --code can become the function
    // name.
    if (afterCode && !isOption) codeArgument = positional.size();
    afterCode = false;
    if (!isOption) {
      positional.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--globals") {
      options.globals = true;
    } else if (arg == "--fields") {
      options.fields = true;
    } else if (arg == "--functions") {
      options.functions = true;
    } else if (arg == "--code") {
      options.code = true;
      afterCode = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--compare") {
    } else {
      throw fail("option inconnue : " + arg);
    }
  }
  // Help skips the combination checks below, though an unknown option has already thrown.
  if (options.help) return options;

  if (options.compare) {
    if (options.globals || options.fields || options.functions || options.code)
      throw fail("--compare ne se combine pas avec une liste");
    if (options.json) throw fail("--json ne s'applique pas à --compare");
    if (positional.size() != 2) throw fail("--compare attend deux images");
    options.images = positional;
    return options;
  }
  // "--code NAME IMAGE": the argument after --code names a function when an image follows.
  if (codeArgument && *codeArgument + 1 < positional.size()) {
    options.codeFunction = positional[*codeArgument];
    positional.erase(positional.begin() + static_cast<std::ptrdiff_t>(*codeArgument));
  }
  // The message names the second positional argument left over.
  if (positional.size() > 1) throw fail("trop d'arguments : " + positional[1]);
  options.images = {positional.empty() ? std::string("progs.dat") : positional[0]};
  return options;
}

std::string_view HelpText() {
  return "Usage : lenti [LISTES] [IMAGE]\n"
         "        lenti --compare IMAGE_A IMAGE_B\n"
         "Montre le contenu d'une image de programme (progs.dat par défaut), ou dit si deux\n"
         "images sont le même programme.\n"
         "\n"
         "Sans liste, un résumé : les champs de l'en-tête, la position, le nombre\n"
         "d'enregistrements et la taille de chaque bloc, les marqueurs et les contrôles.\n"
         "\n"
         "Listes (plusieurs peuvent être demandées ; elles viennent dans cet ordre) :\n"
         "  --globals          les définitions globales (bloc 2) avec la valeur de leurs\n"
         "                     emplacements\n"
         "  --fields           les définitions de champs (bloc 3)\n"
         "  --functions        les fonctions (bloc 4) : fichier, début, paramètres, cadre\n"
         "  --code [NOM]       les instructions de toutes les fonctions, ou de la fonction\n"
         "                     NOM (lenti --code NOM IMAGE)\n"
         "  --json             les listes demandées (ou le résumé) en un objet JSON\n"
         "\n"
         "  --compare A B      compare deux images : globales, champs et fonctions par nom,\n"
         "                     constantes par valeur, temporaires par ordre d'emploi dans\n"
         "                     chaque fonction ; montre les différences fonction par fonction\n"
         "  --help             cette aide\n"
         "\n"
         "Notation des instructions : un emplacement nommé par son nom, une constante par sa\n"
         "valeur, un temporaire par t et son numéro d'emplacement, retour et argN pour les\n"
         "emplacements réservés, un saut par -> et la position visée.\n"
         "\n"
         "Codes de sortie : 0 succès ; 1 erreur (image refusée, ligne de commande).\n"
         "Avec --compare : 0 même programme, 1 programmes différents, 2 erreur.\n";
}

}  // namespace lenti
