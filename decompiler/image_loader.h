// Loads the image tables into the context.
#pragma once

#include <string>
#include <vector>

#include "image/records.h"

namespace solvi {

class SolviContext;

// Reads the image at path and fills the context's tables. A missing or short image, or a
// malformed one, stops the run (SolviError, exit code 1).
void LoadImageFile(SolviContext& context, const std::string& path);

// An end marker of the system globals or fields: a Void definition flagged system and
// named end_sys_globals or end_sys_fields. A system variable declared VOID is not one.
bool IsMarker(const SolviContext& context, const image::DefRecord& record);

}  // namespace solvi
