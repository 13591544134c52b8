// Damaged images: images compiled from generated programs, then damaged by seeded,
// deterministic mutations. Whatever the damage, the decompiler ends with exit code 0 or 1,
// lets no exception out, and writes only plain file names; the inspector refuses exactly
// the images that the loader refuses and lists every other one.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "image/opcode.h"
#include "image/records.h"
#include "tests/robustness/robustness_support.h"

namespace robustness {
namespace {

enum class Mutation {
  FlipBytes,
  HeaderField,
  Truncate,
  DuplicateRecord,
  ZeroRecord,
  StatementSlot,
  StatementOpcode,
  JumpDistance,
  FunctionField,
  DefinitionField,
  GlobalValue,
  StringBlock,
  GrowBlock,
};

// Returns the enumerator's own spelling, which becomes the test-name suffix and the printed value.
// A value outside the enumerators, such as one cast from an integer, gets "?".
const char* MutationName(Mutation mutation) {
  switch (mutation) {
    case Mutation::FlipBytes:
      return "FlipBytes";
    case Mutation::HeaderField:
      return "HeaderField";
    case Mutation::Truncate:
      return "Truncate";
    case Mutation::DuplicateRecord:
      return "DuplicateRecord";
    case Mutation::ZeroRecord:
      return "ZeroRecord";
    case Mutation::StatementSlot:
      return "StatementSlot";
    case Mutation::StatementOpcode:
      return "StatementOpcode";
    case Mutation::JumpDistance:
      return "JumpDistance";
    case Mutation::FunctionField:
      return "FunctionField";
    case Mutation::DefinitionField:
      return "DefinitionField";
    case Mutation::GlobalValue:
      return "GlobalValue";
    case Mutation::StringBlock:
      return "StringBlock";
    case Mutation::GrowBlock:
      return "GrowBlock";
  }
  return "?";
}

// gtest finds this overload by argument type in the same namespace, so failure messages print a
// mutation by name and not as its integer.
void PrintTo(Mutation value, std::ostream* out) {
  *out << MutationName(value);
}

// Lists every enumerator in declaration order. A mutation left out here gets no test instance and
// is never drawn as a second mutation.
constexpr Mutation kAllMutations[] = {
    Mutation::FlipBytes,       Mutation::HeaderField,  Mutation::Truncate,
    Mutation::DuplicateRecord, Mutation::ZeroRecord,   Mutation::StatementSlot,
    Mutation::StatementOpcode, Mutation::JumpDistance, Mutation::FunctionField,
    Mutation::DefinitionField, Mutation::GlobalValue,  Mutation::StringBlock,
    Mutation::GrowBlock,
};

// Damages an image in place, one mutation at a time, and describes what it did.
class ImageMutator {
 public:
  // Both are held by reference: the mutator edits the caller's string and advances the caller's
  // generator. Both must outlive it, and the generator's seed alone fixes every choice.
  ImageMutator(std::string& bytes, Random& random) : bytes_(bytes), random_(random) {}

  // Decodes the header again from the current bytes on every call, so a second mutation reads
  // offsets and counts as the first one left them. The bytes must hold a full header, which the
  // caller checks before a second call. An unknown value falls back to flipping bytes.
  std::string Apply(Mutation mutation) {
    header_ = image::DecodeHeader(reinterpret_cast<const uint8_t*>(bytes_.data()));
    switch (mutation) {
      case Mutation::FlipBytes:
        return FlipBytes();
      case Mutation::HeaderField:
        return HeaderField();
      case Mutation::Truncate:
        return Truncate();
      case Mutation::DuplicateRecord:
        return DuplicateRecord();
      case Mutation::ZeroRecord:
        return ZeroRecord();
      case Mutation::StatementSlot:
        return StatementSlot();
      case Mutation::StatementOpcode:
        return StatementOpcode();
      case Mutation::JumpDistance:
        return JumpDistance();
      case Mutation::FunctionField:
        return FunctionField();
      case Mutation::DefinitionField:
        return DefinitionField();
      case Mutation::GlobalValue:
        return GlobalValue();
      case Mutation::StringBlock:
        return StringBlock();
      case Mutation::GrowBlock:
        return GrowBlock();
    }
    return FlipBytes();
  }

 private:
  // Byte position of record `index` of a block, or -1 when it does not lie in the bytes.
  int64_t RecordAt(int block, int64_t index) const {
    // The offset is widened to 64 bits before index * size is added, so a damaged offset near
    // INT32_MAX cannot wrap. With offset 100, element size 8 and index 3, the record starts at 124
    // and is used only if the string holds at least 132 bytes.
    int64_t size = image::BlockElementSize(block);
    int64_t at = int64_t{header_.blockOffset[block]} + index * size;
    if (index < 0 || header_.blockOffset[block] < 0 || at < 0 ||
        at + size > static_cast<int64_t>(bytes_.size()))
      return -1;
    return at;
  }

  // A record of the block chosen at random (record 0 included), or -1.
  int64_t AnyRecord(int block, int64_t* index = nullptr) {
    // The count comes from a header that may already be damaged. A huge count still yields an
    // index, and RecordAt then returns -1 when that record lies past the end.
    int64_t count = header_.blockCount[block];
    if (count <= 0) return -1;
    int64_t chosen = static_cast<int64_t>(random_.Below(static_cast<uint64_t>(count)));
    if (index != nullptr) *index = chosen;
    return RecordAt(block, chosen);
  }

  // Draws a 32-bit value aimed at edge cases: one of the fixed boundary values, a value within two
  // of `near`, a value within nine of the image length, or raw random bits cut to 32 bits.
  int32_t Extreme32(int64_t near) {
    static const std::vector<int64_t> kFixed = {
        0, 1, -1, 2, INT32_MAX, INT32_MIN, 0x7FFF, 0x8000, 0xFFFF, 0x10000, INT32_MAX - 7};
    switch (random_.Below(4)) {
      case 0:
        return static_cast<int32_t>(random_.Pick(kFixed));
      case 1:
        return static_cast<int32_t>(near + random_.Between(-2, 2));
      case 2:
        return static_cast<int32_t>(static_cast<int64_t>(bytes_.size()) + random_.Between(-9, 9));
      default:
        return static_cast<int32_t>(random_.Next());
    }
  }

  // Draws a 16-bit slot number: a fixed value including the ends of the signed and unsigned 16-bit
  // ranges, a value within three of the global slot count, or random bits. A count of 1 minus 3
  // wraps to 0xFFFE.
  uint16_t HugeSlot() {
    const int64_t slots = header_.blockCount[image::kGlobalValueBlock];
    static const std::vector<int64_t> kFixed = {0, 1, 3, 4, 27, 28, 0x7FFF, 0x8000, 0xFFFF};
    switch (random_.Below(3)) {
      case 0:
        return static_cast<uint16_t>(random_.Pick(kFixed));
      case 1:
        return static_cast<uint16_t>(slots + random_.Between(-3, 3));
      default:
        return static_cast<uint16_t>(random_.Next());
    }
  }

  void Put32(int64_t at, int32_t value) {
    // The signed value is handed over as its unsigned bit pattern, so -1 is written as 0xFFFFFFFF.
    image::PutInt32(reinterpret_cast<uint8_t*>(bytes_.data() + at), static_cast<uint32_t>(value));
  }
  void Put16(int64_t at, uint16_t value) {
    image::PutInt16(reinterpret_cast<uint8_t*>(bytes_.data() + at), value);
  }
  int32_t Get32(int64_t at) const {
    return image::GetInt32(reinterpret_cast<const uint8_t*>(bytes_.data() + at));
  }

  std::string FlipBytes() {
    // The mask is drawn from 1 upward, so each flip changes its byte, though two flips at one
    // position can cancel. The description lists every position flipped.
    int flips = static_cast<int>(random_.Between(1, 8));
    std::string what = "flip";
    for (int i = 0; i < flips; ++i) {
      size_t at = random_.Below(bytes_.size());
      auto mask = static_cast<char>(random_.Between(1, 255));
      bytes_[at] = static_cast<char>(bytes_[at] ^ mask);
      what += " " + std::to_string(at);
    }
    return what;
  }

  std::string HeaderField() {
    // Treats the header as fifteen 32-bit words, bytes 0 to 59; field 3, for example, is bytes 12
    // to 15. The new value may be drawn near the word's old value.
    int field = static_cast<int>(random_.Below(15));
    int64_t at = 4 * field;
    int32_t value = Extreme32(Get32(at));
    Put32(at, value);
    return "header bytes " + std::to_string(at) + " := " + std::to_string(value);
  }

  std::string Truncate() {
    // One time in five the length comes from the header range, so decoding meets a partial or bare
    // header. Otherwise the cut lands anywhere before the old end.
    size_t length =
        random_.Percent(20) ? random_.Below(image::kHeaderSize + 1) : random_.Below(bytes_.size());
    bytes_.resize(length);
    return "truncate to " + std::to_string(length);
  }

  // Only blocks of fixed-size records are listed; the string block is handled by StringBlock as a
  // run of bytes.
  int RecordBlock() {
    static const std::vector<int> kBlocks = {image::kStatementBlock, image::kGlobalDefBlock,
                                             image::kFieldDefBlock, image::kFunctionBlock,
                                             image::kGlobalValueBlock};
    return random_.Pick(kBlocks);
  }

  std::string DuplicateRecord() {
    int block = RecordBlock();
    int64_t from = 0, to = 0;
    int64_t source = AnyRecord(block, &from);
    int64_t target = AnyRecord(block, &to);
    // Either draw fails when the block is empty or its records lie outside the bytes; the image is
    // then damaged by flipping bytes instead.
    if (source < 0 || target < 0) return FlipBytes();
    int64_t size = image::BlockElementSize(block);
    // Source and target may be the same record, which leaves the image unchanged. The image length
    // never changes.
    bytes_.replace(static_cast<size_t>(target), static_cast<size_t>(size), bytes_,
                   static_cast<size_t>(source), static_cast<size_t>(size));
    return "block " + std::to_string(block) + " record " + std::to_string(to) + " := record " +
           std::to_string(from);
  }

  std::string ZeroRecord() {
    int block = RecordBlock();
    int64_t index = 0;
    int64_t at = AnyRecord(block, &index);
    if (at < 0) return FlipBytes();
    // Overwrites the record in place with as many zero bytes as the record is long.
    bytes_.replace(static_cast<size_t>(at), static_cast<size_t>(image::BlockElementSize(block)),
                   static_cast<size_t>(image::BlockElementSize(block)), '\0');
    return "block " + std::to_string(block) + " record " + std::to_string(index) + " zeroed";
  }

  std::string StatementSlot() {
    int64_t index = 0;
    int64_t at = AnyRecord(image::kStatementBlock, &index);
    if (at < 0) return FlipBytes();
    // Operands are the 16-bit words at bytes 2, 4 and 6 of the statement; byte 0 holds the opcode,
    // where StatementOpcode writes it.
    int operand = static_cast<int>(random_.Between(1, 3));
    uint16_t slot = HugeSlot();
    Put16(at + 2 * operand, slot);
    return "statement " + std::to_string(index) + " operand " + std::to_string(operand) +
           " := " + std::to_string(slot);
  }

  std::string StatementOpcode() {
    int64_t index = 0;
    int64_t at = AnyRecord(image::kStatementBlock, &index);
    if (at < 0) return FlipBytes();
    // Nine times in ten the opcode is a small number below 70; otherwise it is any 16-bit value.
    auto op = static_cast<uint16_t>(random_.Percent(90) ? random_.Below(70) : random_.Next());
    Put16(at, op);
    return "statement " + std::to_string(index) + " opcode := " + std::to_string(op);
  }

  std::string JumpDistance() {
    int64_t index = 0;
    int64_t at = AnyRecord(image::kStatementBlock, &index);
    if (at < 0) return FlipBytes();
    const int64_t count = header_.blockCount[image::kStatementBlock];
    static const std::vector<uint16_t> kOps = {image::Code(image::Opcode::JumpIf),
                                               image::Code(image::Opcode::JumpIfNot),
                                               image::Code(image::Opcode::Jump)};
    uint16_t op = random_.Pick(kOps);
    // The distances aim at edges around the statement. For statement 5 of 20, the entries -index,
    // -index - 1, count - index, count - index - 1 and count - index + 1 are -5, -6, 15, 14 and
    // 16. The fixed entries include the ends of a signed 16-bit word.
    std::vector<int64_t> distances = {0,
                                      1,
                                      -1,
                                      2,
                                      -2,
                                      0x7FFF,
                                      -0x8000,
                                      -index,
                                      -index - 1,
                                      count - index,
                                      count - index - 1,
                                      count - index + 1};
    auto distance =
        static_cast<uint16_t>(random_.Percent(80) ? random_.Pick(distances) : random_.Next());
    Put16(at, op);
    const bool unconditional = op == image::Code(image::Opcode::Jump);
    // An unconditional jump keeps its distance in the first operand. A conditional one keeps it in
    // the second operand and gets a fresh slot in the first.
    Put16(at + (unconditional ? 2 : 4), distance);
    if (!unconditional) Put16(at + 2, HugeSlot());
    return "statement " + std::to_string(index) + " := jump " + std::to_string(op) + " distance " +
           std::to_string(static_cast<int16_t>(distance));
  }

  std::string FunctionField() {
    int64_t index = 0;
    int64_t at = AnyRecord(image::kFunctionBlock, &index);
    if (at < 0) return FlipBytes();
    // Fields 0 to 6 are 32-bit words at byte 4 * field of the record. Field 7 instead changes a
    // single byte among bytes 28 to 35.
    int field = static_cast<int>(random_.Below(8));
    int32_t value;
    if (field == 7) {
      // One of the parameter sizes.
      auto byte = static_cast<int64_t>(28 + random_.Below(8));
      bytes_[static_cast<size_t>(at + byte)] = static_cast<char>(random_.Next());
      return "function " + std::to_string(index) + " byte " + std::to_string(byte) + " changed";
    }
    // Each replacement is drawn near a related count: field 0 near the statement count, fields 4
    // and 5 near the string block size, field 6 near 8, and fields 1 to 3 near the global slot
    // count.
    int64_t near = field == 0                 ? header_.blockCount[image::kStatementBlock]
                   : field == 4 || field == 5 ? header_.blockCount[image::kStringBlock]
                   : field == 6               ? 8
                                              : header_.blockCount[image::kGlobalValueBlock];
    value = Extreme32(near);
    Put32(at + 4 * field, value);
    return "function " + std::to_string(index) + " field " + std::to_string(field) +
           " := " + std::to_string(value);
  }

  std::string DefinitionField() {
    // Seven times in ten a global definition is changed, otherwise a field definition. The change
    // is to the type byte, to the marker form, to the 16-bit slot at byte 2, or to the 32-bit name
    // offset at byte 4.
    int block = random_.Percent(70) ? image::kGlobalDefBlock : image::kFieldDefBlock;
    int64_t index = 0;
    int64_t at = AnyRecord(block, &index);
    if (at < 0) return FlipBytes();
    std::string what = "block " + std::to_string(block) + " record " + std::to_string(index);
    switch (random_.Below(4)) {
      case 0:
        bytes_[static_cast<size_t>(at)] = static_cast<char>(random_.Below(9));
        return what + " type changed";
      case 1:
        // Void with the system flag makes a marker.
        bytes_[static_cast<size_t>(at)] = 0;
        bytes_[static_cast<size_t>(at + 1)] = static_cast<char>(0x80);
        return what + " made a marker";
      case 2: {
        uint16_t slot = HugeSlot();
        Put16(at + 2, slot);
        return what + " slot := " + std::to_string(slot);
      }
      default: {
        int32_t offset = Extreme32(header_.blockCount[image::kStringBlock]);
        Put32(at + 4, offset);
        return what + " name := " + std::to_string(offset);
      }
    }
  }

  std::string GlobalValue() {
    int64_t index = 0;
    int64_t at = AnyRecord(image::kGlobalValueBlock, &index);
    if (at < 0) return FlipBytes();
    // The word is drawn near either the function count or the string block size, each half the
    // time.
    int64_t near = random_.Percent(50) ? header_.blockCount[image::kFunctionBlock]
                                       : header_.blockCount[image::kStringBlock];
    int32_t value = Extreme32(near);
    Put32(at, value);
    return "slot " + std::to_string(index) + " := " + std::to_string(value);
  }

  std::string StringBlock() {
    // The string block's count serves as its length in bytes, starting where record 0 would lie.
    // The whole run must be inside the image before any case writes into it.
    const int64_t size = header_.blockCount[image::kStringBlock];
    int64_t start = RecordAt(image::kStringBlock, 0);
    if (size <= 0 || start < 0 || start + size > static_cast<int64_t>(bytes_.size()))
      return FlipBytes();
    switch (random_.Below(3)) {
      case 0: {
        // No zero byte from some point to the end of the block.
        int64_t from = static_cast<int64_t>(random_.Below(static_cast<uint64_t>(size)));
        // Every zero from `from` to the block's end becomes 'A', so a string starting in that tail
        // has no terminator inside the block.
        for (int64_t i = from; i < size; ++i)
          if (bytes_[static_cast<size_t>(start + i)] == '\0')
            bytes_[static_cast<size_t>(start + i)] = 'A';
        return "strings: terminators removed from " + std::to_string(from);
      }
      case 1: {
        // A text replaced by a path, over a source file name when one is at hand.
        int64_t offset = 2;
        int64_t function = RecordAt(image::kFunctionBlock, 1);
        // Bytes 20 to 23 of function record 1, the same word FunctionField changes as field 5, are
        // read as a string offset. Without that record the path goes at offset 2.
        if (function >= 0) offset = Get32(function + 20);
        static const std::vector<std::string> kPaths = {"../x.qc", "/tmp/x", "a\\b", "..",
                                                        ".",       "d/",     "/"};
        const std::string& path = random_.Pick(kPaths);
        // The path is written with its terminating zero, so "../x.qc" takes 8 bytes and fits only
        // when offset + 8 is at most the block size. A negative or too large offset falls back to
        // flipping bytes.
        if (offset < 0 || offset + static_cast<int64_t>(path.size()) + 1 > size) return FlipBytes();
        bytes_.replace(static_cast<size_t>(start + offset), path.size() + 1, path.c_str(),
                       path.size() + 1);
        return "strings: \"" + path + "\" at " + std::to_string(offset);
      }
      default: {
        // Bytes of every kind in a run of the block.
        int64_t from = static_cast<int64_t>(random_.Below(static_cast<uint64_t>(size)));
        // The run stops at the block's end: with size 100 and from 90, at most 10 bytes change.
        int64_t length = std::min<int64_t>(size - from, random_.Between(1, 300));
        for (int64_t i = 0; i < length; ++i)
          bytes_[static_cast<size_t>(start + from + i)] = static_cast<char>(random_.Next());
        return "strings: " + std::to_string(length) + " random bytes at " + std::to_string(from);
      }
    }
  }

  std::string GrowBlock() {
    // Rewrites the header word at 8 * block + 4, which the description calls the block count; for
    // block 3 that is bytes 28 to 31. The choices include one or two past the count, double the
    // count, one less (which is -1 for an empty block), 0 and 1.
    int block = static_cast<int>(random_.Between(1, 6));
    int64_t count = header_.blockCount[block];
    std::vector<int64_t> counts = {count + 1, count + 2, count * 2, count - 1, 0, 1};
    auto value = static_cast<int32_t>(random_.Pick(counts));
    Put32(8 * block + 4, value);
    return "block " + std::to_string(block) + " count := " + std::to_string(value);
  }

  std::string& bytes_;
  Random& random_;
  // Set afresh by every Apply; the counts and block offsets the routines use are read from here.
  image::ImageHeader header_;
};

struct Program {
  uint32_t seed;
  int lines;
  bool roundTrip;
};

// Three generated programs of growing size, two of them with the round-trip option.
constexpr Program kPrograms[] = {{11, 40, true}, {12, 150, false}, {13, 400, true}};

// The images of the generated programs, compiled once.
const std::vector<std::string>& Images() {
  // Compiled on the first call and kept for the whole process. Callers copy an image before
  // damaging it, so these bytes stay intact as the reference for later runs and for comparisons.
  static const std::vector<std::string> images = [] {
    std::vector<std::string> result;
    for (const Program& program : kPrograms)
      result.push_back(CompileToImage(Generate(program.seed, program.lines, program.roundTrip)));
    return result;
  }();
  return images;
}

// Sets the baseline: undamaged images must pass both checks, with the inspector comparing each
// image to itself. They must also be longer than the header, which ImageMutator decodes.
TEST(MutatedImage, UndamagedImagesDecompile) {
  for (const std::string& image : Images()) {
    ASSERT_GT(image.size(), image::kHeaderSize);
    EXPECT_TRUE(DecompilesSafely(image, "undamaged image"));
    EXPECT_TRUE(InspectsSafely(image, image, "undamaged image"));
  }
}

class MutatedImageTest : public testing::TestWithParam<Mutation> {};

// Each case damages one of the images with the mutation under test, and now and then with
// a second mutation of any kind on top of it; check(damaged, undamaged, what) runs on each.
template <typename Check>
void ForEachDamagedImage(Mutation mutation, Check check) {
  // At most 160 runs per mutation, stopping after five failures so that one failing path does not
  // flood the log.
  constexpr int kRuns = 160;
  int failures = 0;
  for (int run = 0; run < kRuns && failures < 5; ++run) {
    // The seed depends only on the mutation and the run, so the seed and image named in a failure
    // message reproduce the case. For JumpDistance, whose value is 7, the seeds run from 700021 to
    // 700180.
    const uint32_t seed = static_cast<uint32_t>(mutation) * 100003u + static_cast<uint32_t>(run);
    Random random(seed);
    const std::vector<std::string>& images = Images();
    const size_t which = random.Below(images.size());
    std::string bytes = images[which];
    ImageMutator mutator(bytes, random);
    std::string what = "image " + std::to_string(which) + ", seed " + std::to_string(seed) + ": " +
                       mutator.Apply(mutation);
    // A second mutation is applied only while a full header remains, since Apply decodes one. It
    // may be of any kind, including the first mutation again.
    if (random.Percent(30) && bytes.size() >= image::kHeaderSize)
      what += "; " + mutator.Apply(random.Pick(std::vector<Mutation>(std::begin(kAllMutations),
                                                                     std::end(kAllMutations))));
    testing::AssertionResult result = check(bytes, images[which], what);
    if (!result) {
      ++failures;
      ADD_FAILURE() << result.message();
    }
  }
}

TEST_P(MutatedImageTest, DecompilerEndsCleanly) {
  ForEachDamagedImage(GetParam(),
                      [](const std::string& bytes, const std::string&, const std::string& what) {
                        return DecompilesSafely(bytes, what);
                      });
}

TEST_P(MutatedImageTest, InspectorEndsCleanly) {
  ForEachDamagedImage(
      GetParam(), [](const std::string& bytes, const std::string& undamaged,
                     const std::string& what) { return InspectsSafely(bytes, undamaged, what); });
}

INSTANTIATE_TEST_SUITE_P(Kinds, MutatedImageTest, testing::ValuesIn(kAllMutations),
                         [](const testing::TestParamInfo<Mutation>& info) {
                           return std::string(MutationName(info.param));
                         });

}  // namespace
}  // namespace robustness
