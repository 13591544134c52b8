// The listings of one image: its summary, its definitions and its functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "viewer/viewed_image.h"

namespace lenti {

// The header fields, each block with its offset, record count and size, the markers, the
// kinds of global slots, and the checks that the image passed.
void WriteSummary(InspectedImage& image, platform::Console& out);

// Every record of block 2 from record 1 on: slot, type, flags, name and the value of its
// slots.
void WriteGlobals(InspectedImage& image, platform::Console& out);

// Every record of block 3 from record 1 on: field slot, type, flags and name.
void WriteFields(InspectedImage& image, platform::Console& out);

// Every function: number, name, source file, first statement or external number, frame
// slots, and parameters with their sizes.
void WriteFunctions(InspectedImage& image, platform::Console& out);

}  // namespace lenti

namespace lenti {

// A parameter as a listing shows it.
struct Parameter {
  std::string name;
  int size;
};
// The parameters of a function: a defined function's are named by the definitions of its
// first frame slots, an external function's are "arg" (one slot) or "vect" (three slots).
// None when the record's parameter count is outside 0..8.
std::optional<std::vector<Parameter>> ParametersOf(InspectedImage& image, size_t function);

// The parameters of a function, "name (size)" separated by ", ", or "-" when it has none.
// A defined function's parameters are named by the definitions of its first frame slots;
// an external function's are "arg" (one slot) or "vect" (three slots).
std::string ParametersText(InspectedImage& image, size_t function);

// The frame slots of a defined function, "first-last (count)" ("first (1)" for one slot), or
// "-" when it has none.
std::string FrameText(const InspectedImage& image, size_t function);

// "marqueur", "-", "système", or the flags in hexadecimal.
std::string FlagsText(const InspectedImage& image, const image::DefRecord& record);
// Which end a marker stands for, as the loader took it ("" when neither).
std::string MarkerKind(const InspectedImage& image, const image::DefRecord& record);
// What a block holds, in words.
std::string BlockContents(int block);

// How many global slots are reserved, named, constants, markers and temporaries. The two
// slots after a vector's first slot belong to the vector.
struct SlotKinds {
  size_t reserved = 0, named = 0, constants = 0, markers = 0, temporaries = 0;
};
SlotKinds CountSlotKinds(InspectedImage& image);

// The name of a type code as the decompiler prints it; an invalid code as "?" and the code.
std::string TypeText(uint8_t type);

}  // namespace lenti
