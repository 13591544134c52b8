// Writes one source file per source-file name recorded in the image.
#pragma once

namespace solvi {

class SolviContext;

// Gathers the source-file names of FunctionList (sorted byte by byte, case-sensitive, no
// duplicates), writes "Extraction des N fichiers..." and then, for each name, a console
// line and a file in the current directory holding its functions in image order.
// A name that is not a plain file name stops the run before any file is written.
void ExtractSources(SolviContext& context);

}  // namespace solvi
