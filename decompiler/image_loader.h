// Reads the command line and loads the image tables into the context.
#pragma once

#include <string>
#include <vector>

namespace solvi {

class SolviContext;

// Sets the image name from the arguments (program name excluded), reads the image and
// fills the context's tables. Throws SolviExit after writing the reason on a usage
// request (code 0), a missing or short image, or a malformed image (code 1).
void LoadImage(SolviContext& context, const std::vector<std::string>& args);

// Reads the image at path and fills the context's tables, with the checks and messages of
// LoadImage (a missing or short image, a malformed image: SolviExit with code 1).
void LoadImageFile(SolviContext& context, const std::string& path);

}  // namespace solvi
