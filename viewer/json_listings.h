// The listings of one image as one JSON object, for scripts.
#pragma once

#include <vector>

#include "platform/console.h"
#include "viewer/viewed_image.h"

namespace lenti {

struct JsonParts {
  bool summary = false;
  bool globals = false;
  bool fields = false;
  bool functions = false;
  bool code = false;
  std::vector<size_t> codeFunctions;  // the functions whose statements are listed
};

// Writes {"image": path, and one member per part asked for}: "summary" an object,
// "globals", "fields", "functions" and "code" arrays with one element per line. Each
// element holds what the text listing shows, with numbers as numbers.
void WriteJson(InspectedImage& image, const JsonParts& parts, platform::Console& out);

}  // namespace lenti
