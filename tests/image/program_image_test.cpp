/*
 * Checks how a ProgramImage is written to bytes and read back: the layout of the header and its
 * six blocks, the padding after the strings, the pieces of an EncodedImage, the round trip through
 * Decode, and the errors Decode reports for bad headers. SmallImage builds a program with records
 * in each block. Decoded and Refused unwrap the variant that Decode returns, adding a test failure
 * when the other alternative comes back. SetInt32 and SetBlock patch header fields in raw bytes so
 * that malformed images can be built by hand. Blocks 1..6 hold statements, global definitions,
 * field definitions, functions, strings and slots.
 */
#include "image/program_image.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <string_view>
#include <variant>

namespace {

using image::DecodeError;
using image::ProgramImage;

// A small image with records in every block: 12 bytes of strings, 2 statements,
// 3 global definitions, 1 field definition, 2 functions and 30 slots.
ProgramImage SmallImage() {
  ProgramImage program;
  program.header.version = image::kImageVersion;
  program.header.codesysNumber = -4;
  program.header.fieldSlotCount = 3;
  // The length argument keeps the embedded zero bytes; without it the string would end at the
  // first zero and be empty. Offset 2 is where "IMMEDIATE" starts, the name the function uses.
  program.strings = std::string("\0\0IMMEDIATE\0", 12);
  // The second statement is opcode 61 (Jump) with 0xFFFF in its second word, checked as bytes
  // below.
  program.statements = {{}, {61, 0xFFFF, 0, 0}};
  // Definitions hold type, flags, slot and name offset: the second names slot 28, the third slot
  // 29 with flags 0x80.
  program.globalDefs = {{}, {2, 0, 28, 2}, {0, 0x80, 29, 3}};
  program.fieldDefs = {{}};
  image::FunctionRecord function;
  function.firstStatement = 1;
  function.nameOffset = 2;
  function.paramCount = 1;
  // Eight parameter size bytes are always stored, used or not.
  function.paramSizes = {3, 0, 0, 0, 0, 0, 0, 0};
  program.functions = {{}, function};
  program.globalValues.assign(30, 0);
  // Slot 29, the one the third global definition names, gets a value with both its high and low
  // bits set, so byte order shows in the output.
  program.globalValues[29] = 0x80000001u;
  return program;
}

ProgramImage Decoded(const std::string& bytes) {
  auto result = image::Decode(bytes);
  if (const auto* error = std::get_if<DecodeError>(&result)) {
    // A non-fatal failure: the test goes on with an empty image so the remaining checks still
    // report.
    ADD_FAILURE() << error->message;
    return {};
  }
  return std::get<ProgramImage>(std::move(result));
}

DecodeError Refused(const std::string& bytes) {
  auto result = image::Decode(bytes);
  if (const auto* error = std::get_if<DecodeError>(&result)) return *error;
  ADD_FAILURE() << "the image was accepted";
  return {};
}

void SetInt32(std::string& bytes, size_t at, int32_t value) {
  // PutInt32 writes little-endian, as the records tests show, matching how Decode reads the
  // header.
  image::PutInt32(reinterpret_cast<uint8_t*>(bytes.data() + at), static_cast<uint32_t>(value));
}

// Header fields of block n: offset at 8n, count at 8n + 4.
void SetBlock(std::string& bytes, int block, int32_t offset, int32_t count) {
  SetInt32(bytes, 8 * static_cast<size_t>(block), offset);
  SetInt32(bytes, 8 * static_cast<size_t>(block) + 4, count);
}

TEST(ProgramImage, EncodeLaysTheBlocksOutInFileOrder) {
  const ProgramImage program = SmallImage();
  const std::string bytes = image::Encode(program);
  // 60 header bytes; strings 60..71, 4 padding bytes since 72 is a multiple of 4;
  // statements 76..91; functions 92..163; global definitions 164..187; field definitions
  // 188..195; slots 196..315.
  image::ImageHeader expected;
  // 6 is the kImageVersion that SmallImage sets.
  expected.version = 6;
  expected.codesysNumber = -4;
  expected.fieldSlotCount = 3;
  expected.blockOffset = {0, 76, 164, 188, 92, 60, 196};
  expected.blockCount = {0, 2, 3, 1, 2, 12, 30};
  // LaidOutHeader computes the header Encode writes without encoding anything, and the decoded
  // header must match it too.
  EXPECT_EQ(image::LaidOutHeader(program), expected);
  ASSERT_EQ(bytes.size(), 316u);
  EXPECT_EQ(image::DecodeHeader(reinterpret_cast<const uint8_t*>(bytes.data())), expected);
  EXPECT_EQ(bytes.substr(60, 16), std::string("\0\0IMMEDIATE\0\0\0\0\0", 16));
  EXPECT_EQ(bytes.substr(84, 8), std::string("\x3D\0\xFF\xFF\0\0\0\0", 8));   // Jump -1
  // The functions start at 92, so the second function record starts at 92 + 36 = 128, with
  // firstStatement 1 in its first four bytes.
  EXPECT_EQ(bytes.substr(128, 8), std::string("\x01\0\0\0\0\0\0\0", 8));      // function 1
  EXPECT_EQ(bytes.substr(180, 8), std::string("\0\x80\x1D\0\x03\0\0\0", 8));  // marker
  // Slot 29 sits at 196 + 4 * 29 = 312 and holds 0x80000001 in little-endian order.
  EXPECT_EQ(bytes.substr(312, 4), std::string("\x01\0\0\x80", 4));            // slot 29
}

TEST(ProgramImage, PaddingAfterTheStringsIsOneToFourBytes) {
  struct Case {
    size_t strings;
    int32_t firstStatementOffset;
  };
  // 60 + strings bytes, then up to the next multiple of 4, and 4 more on a multiple.
  for (const Case& c : {Case{12, 76}, Case{13, 76}, Case{14, 76}, Case{15, 76}, Case{16, 80},
                        Case{0, 64}, Case{1, 64}}) {
    // Everything but the strings is empty, so the file ends where the statements would begin.
    // Example: 16 strings end at 76, a multiple of 4, so 4 more bytes follow and statements start
    // at 80.
    ProgramImage program;
    program.strings.assign(c.strings, 'a');
    const std::string bytes = image::Encode(program);
    EXPECT_EQ(image::LaidOutHeader(program).blockOffset[image::kStatementBlock],
              c.firstStatementOffset)
        << c.strings;
    EXPECT_EQ(bytes.size(), static_cast<size_t>(c.firstStatementOffset)) << c.strings;
    // The padding bytes are all zero.
    EXPECT_EQ(bytes.substr(60 + c.strings), std::string(bytes.size() - 60 - c.strings, '\0'));
  }
}

// The pieces, one after the other, are the image file; the program's blocks that are held
// as the file holds them are not copied.
TEST(ProgramImage, EncodedPiecesAreTheImageFile) {
  ProgramImage empty;
  ProgramImage noStrings = SmallImage();
  noStrings.strings.clear();
  for (const ProgramImage& program : {SmallImage(), empty, noStrings}) {
    const image::EncodedImage encoded(program);
    std::string joined;
    for (std::string_view piece : encoded.Pieces()) {
      // An empty block yields no piece at all, so no piece is ever empty.
      EXPECT_FALSE(piece.empty());
      joined += piece;
    }
    const image::ImageHeader header = image::LaidOutHeader(program);
    // The file ends where the slots end: slot offset plus 4 bytes per slot. For SmallImage that is
    // 196 + 120 = 316.
    EXPECT_EQ(encoded.Size(), static_cast<size_t>(header.blockOffset[image::kGlobalValueBlock] +
                                                  4 * header.blockCount[image::kGlobalValueBlock]));
    EXPECT_EQ(joined.size(), encoded.Size());
    EXPECT_EQ(joined, image::Encode(program));
  }
  const ProgramImage program = SmallImage();
  const image::EncodedImage encoded(program);
  ASSERT_EQ(encoded.Pieces().size(), 8u);  // header, strings, padding, the five other blocks
  // The strings piece points into the program's own string, not into a copy.
  EXPECT_EQ(encoded.Pieces()[1].data(), program.strings.data());
  // Only on a little-endian host is the statements piece expected to point straight at the
  // statement vector's storage.
  if constexpr (std::endian::native == std::endian::little) {
    EXPECT_EQ(encoded.Pieces()[3].data(), reinterpret_cast<const char*>(program.statements.data()));
  }
}

TEST(ProgramImage, DecodeGivesBackWhatWasEncoded) {
  ProgramImage program = SmallImage();
  const ProgramImage decoded = Decoded(image::Encode(program));
  // The fixture leaves offsets and counts zero; the decoded header holds the laid-out ones, so
  // they are filled in before comparing.
  program.header = image::LaidOutHeader(program);
  EXPECT_EQ(decoded, program);
}

TEST(ProgramImage, DecodeReadsBlocksThroughTheirOffsetsOnly) {
  // The blocks of an image written in another order are found all the same.
  ProgramImage program = SmallImage();
  // Starts from 60 blank header bytes; each call to place appends a block and records its offset
  // and count.
  std::string bytes(60, '\0');
  auto place = [&](int block, const std::string& content, int32_t count) {
    SetBlock(bytes, block, static_cast<int32_t>(bytes.size()), count);
    bytes += content;
  };
  const std::string encoded = image::Encode(program);
  const image::ImageHeader laidOut = image::LaidOutHeader(program);
  // Slots first at offset 60, strings last with no padding before them, so only the header offsets
  // can lead Decode to each block.
  for (int block : {6, 3, 2, 4, 1, 5}) {
    const auto size = static_cast<size_t>(laidOut.blockCount[block]) *
                      static_cast<size_t>(image::BlockElementSize(block));
    place(block, encoded.substr(static_cast<size_t>(laidOut.blockOffset[block]), size),
          laidOut.blockCount[block]);
  }
  const ProgramImage decoded = Decoded(bytes);
  EXPECT_EQ(decoded.statements, program.statements);
  EXPECT_EQ(decoded.globalDefs, program.globalDefs);
  EXPECT_EQ(decoded.fieldDefs, program.fieldDefs);
  EXPECT_EQ(decoded.functions, program.functions);
  EXPECT_EQ(decoded.strings, program.strings);
  EXPECT_EQ(decoded.globalValues, program.globalValues);
  EXPECT_EQ(decoded.header.blockOffset[6], 60);
}

TEST(ProgramImage, ImageShorterThanItsHeaderIsRefused) {
  // Even an empty input is refused as too short; the message gives the byte count and the header's
  // 60 bytes.
  const DecodeError error = Refused(std::string(59, '\0'));
  EXPECT_EQ(error.kind, DecodeError::Kind::TooShort);
  EXPECT_EQ(error.message, "image trop courte (59 octets, l'en-tête en compte 60)");
  EXPECT_EQ(Refused("").message, "image trop courte (0 octets, l'en-tête en compte 60)");
  // The header alone, every block empty, is an image.
  const ProgramImage empty = Decoded(std::string(60, '\0'));
  EXPECT_TRUE(empty.statements.empty());
  EXPECT_TRUE(empty.strings.empty());
  EXPECT_TRUE(empty.globalValues.empty());
}

TEST(ProgramImage, BlocksAreCheckedAtTheExactEdgesOfTheFile) {
  struct Case {
    const char* what;
    int block;
    int32_t offset;
    int32_t count;
    bool accepted;
  };
  // A file of 60 header bytes and 36 more: 96 bytes.
  const Case cases[] = {
      {"ends on the last byte", 1, 64, 4, true},
      {"one byte beyond", 1, 65, 4, false},
      {"a record too many", 1, 64, 5, false},
      {"function record ends on the last byte", 4, 60, 1, true},
      {"function record one byte beyond", 4, 61, 1, false},
      {"strings up to the end", 5, 0, 96, true},
      {"strings one byte beyond", 5, 1, 96, false},
      {"slots from the header on", 6, 0, 24, true},
      {"records at the end of the file", 2, 96, 1, false},
      {"negative offset", 3, -8, 1, false},
      {"count that overflows 32 bits once sized", 4, 60, 0x7FFFFFFF, false},
      {"no records, offset beyond the file", 2, 1000, 0, true},
      {"no records, negative offset", 2, -1, 0, true},
  };
  for (const Case& c : cases) {
    std::string bytes(96, '\0');
    SetBlock(bytes, c.block, c.offset, c.count);
    auto result = image::Decode(bytes);
    const auto* error = std::get_if<DecodeError>(&result);
    if (c.accepted) {
      EXPECT_EQ(error, nullptr) << c.what << ": " << (error ? error->message : "");
      continue;
    }
    ASSERT_NE(error, nullptr) << c.what;
    // Each refusal names the block, in kind, field and message.
    EXPECT_EQ(error->kind, DecodeError::Kind::OutsideFile) << c.what;
    EXPECT_EQ(error->block, c.block) << c.what;
    EXPECT_EQ(error->message,
              "Image invalide : bloc " + std::to_string(c.block) + " hors du fichier")
        << c.what;
  }
}

TEST(ProgramImage, NegativeCountIsRefusedWhateverTheOffset) {
  std::string bytes(96, '\0');
  // The offset 60 lies inside the file, so only the count can cause the refusal.
  SetBlock(bytes, 3, 60, -1);
  const DecodeError error = Refused(bytes);
  EXPECT_EQ(error.kind, DecodeError::Kind::NegativeCount);
  EXPECT_EQ(error.block, 3);
  EXPECT_EQ(error.message, "Image invalide : bloc 3 de taille négative");
}

TEST(ProgramImage, BlocksAreCheckedInBlockOrder) {
  // Block 2 has a negative count and block 1 lies outside: block 1 is reported, since the
  // blocks are checked from 1 to 6 whatever their place in the file.
  std::string bytes(96, '\0');
  SetBlock(bytes, 2, 60, -1);
  // Offset 90 with one 8-byte record ends at 98, past 96; moving it to 88 ends exactly at 96, so
  // block 2's negative count is reported next.
  SetBlock(bytes, 1, 90, 1);
  EXPECT_EQ(Refused(bytes).message, "Image invalide : bloc 1 hors du fichier");
  SetBlock(bytes, 1, 88, 1);
  EXPECT_EQ(Refused(bytes).message, "Image invalide : bloc 2 de taille négative");
}

}  // namespace
