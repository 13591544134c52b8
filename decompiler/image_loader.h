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

}  // namespace solvi
