// Whether two images are the same program once slot numbers and string offsets are set
// aside.
#pragma once

#include "platform/console.h"
#include "viewer/viewed_image.h"

namespace lenti {

// Compares two images and writes their differences, function by function, in the
// disassembly's notation; the last line says whether they are the same program. Returns
// true when they are.
//
// Globals (named definitions outside every function's frame), fields and functions are
// matched by name. A global compares by type, flags and initial value (a function number by
// the function's name, a field number by the field's name); a field by type and flags. Two
// functions compare by kind (defined or external), external number, source file,
// parameters, the named slots of their frames in frame order, and their statements one by
// one: a named global by its name, a frame slot by its place in the frame, a constant by
// its value, a temporary by its order of first use in the function, a reserved slot by its
// number, a jump by its distance.
bool CompareImages(InspectedImage& a, InspectedImage& b, platform::Console& out);

}  // namespace lenti
