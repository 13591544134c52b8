#include "fuzz/fuzz_targets.h"

#include <cstdio>
#include <cstdlib>

#include "compiler/treva.h"
#include "decompiler/solvi.h"
#include "viewer/lenti.h"

namespace fuzzing {
namespace {

using testing_platform::RunInMemory;

constexpr size_t kMaxSources = 8;
constexpr std::string_view kDefinitionFiles[] = {"!DATASYS.QC", "!GLOBALS.QC", "!OBJDATA.QC"};

// The files that SOLVI wrote: every file but the image.
std::map<std::string, std::string> Decompiled(const platform::MemoryFileSystem& files) {
  // Every file left in the file system except the image that SOLVI read, so comparing two such
  // maps compares every output file by name and by content.
  std::map<std::string, std::string> sources = files.Files();
  sources.erase("progs.dat");
  return sources;
}

}  // namespace

void Broken(std::string_view program, std::string_view promise, const RunResult& run) {
  // %.*s prints the string_views, which carry no zero byte at their end. The console output comes
  // first, then standard error.
  std::fprintf(stderr, "%.*s: promise broken: %.*s (exit %d)\n--- console\n%s--- errors\n%s",
               static_cast<int>(program.size()), program.data(), static_cast<int>(promise.size()),
               promise.data(), run.exitCode, run.output.c_str(), run.errors.c_str());
  // abort ends the process abnormally, so the fuzzer keeps the input that caused it.
  std::abort();
}

void CheckRun(std::string_view program, const RunResult& run,
              const platform::MemoryFileSystem& files) {
  // Any other exit code, such as one from a crash, breaks the promise.
  if (run.exitCode != 0 && run.exitCode != 1) Broken(program, "exit code 0 or 1", run);
  if (!files.TemporaryFiles().empty()) Broken(program, "no temporary file left", run);
}

std::map<std::string, std::string> SourcesFromInput(std::string_view input) {
  std::map<std::string, std::string> sources;
  for (size_t i = 0; i < kMaxSources; ++i) {
    // The eighth piece is never cut, so it keeps any zero bytes still left. Example: "x\0y" gives
    // a.qc = "x" (zero at 1, prefix of 2 removed) and b.qc = "y" (no zero left, loop ends). An
    // input with no zero byte gives a.qc alone.
    size_t zero = i + 1 < kMaxSources ? input.find('\0') : std::string_view::npos;
    std::string name = std::string(1, static_cast<char>('a' + i)) + ".qc";
    sources[name] = std::string(input.substr(0, zero));
    if (zero == std::string_view::npos) break;
    input.remove_prefix(zero + 1);
  }
  return sources;
}

void FuzzTreva(std::string_view input) {
  platform::MemoryFileSystem files;
  for (const auto& [name, text] : SourcesFromInput(input)) files.AddFile(name, text);
  RunResult run = RunInMemory(treva::RunTreva, files);
  CheckRun("treva", run, files);
  // Exit 0 must leave an image. Exit 1 must leave none, must put an error report on the console
  // and must write a diagnostic line to standard error.
  if (run.exitCode == 0) {
    if (!files.Exists("progs.dat")) Broken("treva", "an image after exit 0", run);
    return;
  }
  if (files.Exists("progs.dat")) Broken("treva", "no image after exit 1", run);
  if (run.output.find(" --- Erreur à la ligne ") == std::string::npos)
    Broken("treva", "an error report after exit 1", run);
  if (run.errors.find(": erreur : ") == std::string::npos)
    Broken("treva", "a diagnostic line after exit 1", run);
}

void FuzzSolvi(std::string_view input) {
  platform::MemoryFileSystem files;
  files.AddFile("progs.dat", input);
  RunResult run = RunInMemory(solvi::RunSolvi, files);
  CheckRun("solvi", run, files);
  // Whatever the exit code, the image must come out byte for byte as it went in.
  if (files.Files().at("progs.dat") != input) Broken("solvi", "the image unchanged", run);
  if (run.exitCode == 0) {
    for (std::string_view name : kDefinitionFiles)
      if (!files.Exists(std::string(name)))
        Broken("solvi", "the definition files after exit 0", run);
  } else if (run.output.empty()) {
    Broken("solvi", "a message after exit 1", run);
  }
}

void FuzzRoundTrip(std::string_view input) {
  platform::MemoryFileSystem sources;
  for (const auto& [name, text] : SourcesFromInput(input)) sources.AddFile(name, text);
  RunResult compiled = RunInMemory(treva::RunTreva, sources);
  CheckRun("treva", compiled, sources);
  // Sources that TREVA refuses give no round trip, so there is nothing more to check.
  if (compiled.exitCode != 0) return;

  platform::MemoryFileSystem first;
  // Only the image is copied, so no source file from the first stage can reach SOLVI.
  first.AddFile("progs.dat", sources.Files().at("progs.dat"));
  RunResult decompiled = RunInMemory(solvi::RunSolvi, first);
  CheckRun("solvi", decompiled, first);
  if (decompiled.exitCode != 0) Broken("solvi", "an image that treva wrote decompiles", decompiled);

  platform::MemoryFileSystem again;
  for (const auto& [name, text] : Decompiled(first)) again.AddFile(name, text);
  RunResult recompiled = RunInMemory(treva::RunTreva, again);
  CheckRun("treva", recompiled, again);
  if (recompiled.exitCode != 0) return;  // the known differences of decompiled sources

  platform::MemoryFileSystem second;
  second.AddFile("progs.dat", again.Files().at("progs.dat"));
  RunResult redecompiled = RunInMemory(solvi::RunSolvi, second);
  CheckRun("solvi", redecompiled, second);
  if (redecompiled.exitCode != 0)
    Broken("solvi", "an image compiled from decompiled sources decompiles", redecompiled);
  if (Decompiled(second) != Decompiled(first))
    Broken("solvi", "the second decompilation equals the first", redecompiled);
}

void FuzzLenti(std::string_view input) {
  platform::MemoryFileSystem files;
  files.AddFile("a.dat", input);
  const testing_platform::Program lenti = lenti::RunLenti;
  bool loaded = false;
  // loaded is overwritten on each pass, so after the loop it holds the result of the last listing,
  // the --json one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.dat"},
        {"--globals", "--fields", "--functions", "--code", "a.dat"},
        {"--json", "a.dat"}}) {
    RunResult run = RunInMemory(lenti, files, args);
    CheckRun("lenti", run, files);
    loaded = run.exitCode == 0;
    if (!loaded && run.errors.empty()) Broken("lenti", "a message after exit 1", run);
  }
  RunResult compared = RunInMemory(lenti, files, {"--compare", "a.dat", "a.dat"});
  // The comparison must answer 0 when the last listing loaded the image, and 2 when it did not.
  if (compared.exitCode != (loaded ? 0 : 2))
    Broken("lenti", "an image is the same program as itself, or refused", compared);
  // Only a.dat may remain, because no listing or comparison writes a file.
  if (files.Files().size() != 1) Broken("lenti", "no file written", compared);
}

}  // namespace fuzzing
