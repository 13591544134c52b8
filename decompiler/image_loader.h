// Reads the command line and loads the image tables into the context.
#pragma once

#include <string>
#include <vector>

#include "image/records.h"

namespace solvi {

class SolviContext;

// Sets the image name from the arguments (program name excluded), reads the image and
// fills the context's tables. Throws SolviExit after writing the reason on a usage
// request (code 0), a missing or short image, or a malformed image (code 1).
void LoadImage(SolviContext& context, const std::vector<std::string>& args);

// Reads the image at path and fills the context's tables, with the checks and messages of
// LoadImage (a missing or short image, a malformed image: SolviExit with code 1).
void LoadImageFile(SolviContext& context, const std::string& path);

// An end marker of the system globals or fields: a Void definition flagged system and
// named end_sys_globals or end_sys_fields. A system variable declared VOID is not one.
bool IsMarker(const SolviContext& context, const image::DefRecord& record);

}  // namespace solvi
