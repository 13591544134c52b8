/*
 * Turns a ProgramImage into the bytes of an image file and reads such bytes back. LaidOutHeader
 * works out each block's offset by walking kFileBlockOrder from the end of the 60-byte header.
 * EncodedImage appends pieces in that same order, so every offset in the header lands on its
 * block, and Encode joins the pieces into one string. Decode checks the header size, then checks
 * the bounds of every block with CheckBlocks, and only then reads the blocks with ReadRecords.
 * ReadRecords and AddRecords copy a block as raw memory when kCopiedWhole allows it, and otherwise
 * use the per-record functions.
 */
#include "image/program_image.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace image {
namespace {

// The records whose bytes in memory are their bytes in the file on a little-endian host:
// fields in file order with no padding, so that whole blocks are copied at once.
static_assert(sizeof(StatementRecord) == kStatementSize && offsetof(StatementRecord, c) == 6);
static_assert(sizeof(DefRecord) == kDefRecordSize && offsetof(DefRecord, slot) == 2 &&
              offsetof(DefRecord, nameOffset) == 4);
static_assert(sizeof(FunctionRecord) == kFunctionRecordSize &&
              offsetof(FunctionRecord, paramCount) == 24 &&
              offsetof(FunctionRecord, paramSizes) == 28);
// True only on a little-endian host for a trivially copyable record, including the uint32_t cells
// of block 6. Memory then matches the file byte for byte, because the static_asserts above fix
// each record's size and field offsets.
template <typename Record>
constexpr bool kCopiedWhole =
    (std::endian::native == std::endian::little) && std::is_trivially_copyable_v<Record>;

// The zero bytes after the string block that ends at position: up to the next multiple
// of 4, and 4 when it already ends on one.
size_t PaddingAfterStrings(size_t position) {
  // Gives 1 to 4 and never 0. For example, position 61 gives 3, ending at 64, and position 64
  // gives 4, ending at 68.
  return 4 - position % 4;
}

const uint8_t* Bytes(std::string_view bytes, size_t offset) {
  return reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
}

// Takes a const reference so that it fits the encode parameter of AddRecords.
void EncodeCell(const uint32_t& value, uint8_t* out) {
  PutInt32(out, value);
}
uint32_t DecodeCell(const uint8_t* in) {
  return static_cast<uint32_t>(GetInt32(in));
}

template <typename Record>
std::vector<Record> ReadRecords(std::string_view bytes, const ImageHeader& header, int block,
                                Record (*decode)(const uint8_t*)) {
  std::vector<Record> records;
  const auto count = static_cast<size_t>(header.blockCount[block]);
  // Returns before forming a pointer, because an empty block's offset is never checked and may lie
  // anywhere.
  if (count == 0) return records;
  const auto size = static_cast<size_t>(BlockElementSize(block));
  const uint8_t* in = Bytes(bytes, static_cast<size_t>(header.blockOffset[block]));
  // Block sizes equal the record sizes (checked by the static_asserts), so count * size is exactly
  // the vector's byte size.
  if constexpr (kCopiedWhole<Record>) {
    records.resize(count);
    std::memcpy(records.data(), in, count * size);
    return records;
  }
  records.reserve(count);
  for (size_t i = 0; i < count; ++i, in += size) records.push_back(decode(in));
  return records;
}

// The first block that is not wholly inside the bytes, or none.
std::optional<DecodeError> CheckBlocks(const ImageHeader& header, uint64_t fileSize) {
  // Blocks are checked in number order and the first fault is returned. A negative count is
  // reported before bounds.
  for (int n = 1; n <= kBlockCount; ++n) {
    const int64_t count = header.blockCount[n];
    const int64_t offset = header.blockOffset[n];
    if (count < 0)
      return DecodeError{DecodeError::Kind::NegativeCount, n,
                         DamagedImageMessage("bloc " + std::to_string(n) + " de taille négative")};
    if (count == 0) continue;
    // At most 2^31 - 1 records of at most 36 bytes, so the product cannot overflow 64 bits.
    const uint64_t size = static_cast<uint64_t>(count) * BlockElementSize(n);
    // Comparing with fileSize - offset, once offset <= fileSize is known, avoids the overflow that
    // offset + size could hit. Example: fileSize 100, offset 90, two 8-byte records: 16 > 10 gives
    // OutsideFile.
    if (offset < 0 || static_cast<uint64_t>(offset) > fileSize ||
        size > fileSize - static_cast<uint64_t>(offset))
      return DecodeError{DecodeError::Kind::OutsideFile, n,
                         DamagedImageMessage("bloc " + std::to_string(n) + " hors du fichier")};
  }
  return std::nullopt;
}

}  // namespace

int64_t ProgramImage::Count(int block) const {
  switch (block) {
    case kStatementBlock:
      return static_cast<int64_t>(statements.size());
    case kGlobalDefBlock:
      return static_cast<int64_t>(globalDefs.size());
    case kFieldDefBlock:
      return static_cast<int64_t>(fieldDefs.size());
    case kFunctionBlock:
      return static_cast<int64_t>(functions.size());
    case kStringBlock:
      return static_cast<int64_t>(strings.size());
    case kGlobalValueBlock:
      return static_cast<int64_t>(globalValues.size());
    default:
      return 0;
  }
}

// An empty block still gets the current position as its offset. Example: 10 string bytes move
// position from 60 to 70, padding adds 2, and statements start at 72.
ImageHeader LaidOutHeader(const ProgramImage& program) {
  ImageHeader header;
  header.version = program.header.version;
  header.codesysNumber = program.header.codesysNumber;
  header.fieldSlotCount = program.header.fieldSlotCount;
  size_t position = kHeaderSize;
  for (int block : kFileBlockOrder) {
    const int64_t count = program.Count(block);
    header.blockOffset[block] = static_cast<int32_t>(position);
    header.blockCount[block] = static_cast<int32_t>(count);
    position += static_cast<size_t>(count) * static_cast<size_t>(BlockElementSize(block));
    if (block == kStringBlock) position += PaddingAfterStrings(position);
  }
  return header;
}

template <typename Record>
void EncodedImage::AddRecords(int block, const std::vector<Record>& records,
                              void (*encode)(const Record&, uint8_t*)) {
  const size_t size = static_cast<size_t>(BlockElementSize(block));
  if constexpr (kCopiedWhole<Record>) {
    Add(std::string_view(reinterpret_cast<const char*>(records.data()), records.size() * size));
    return;
  }
  // Each converted block gets its own string inside the object, so its view stays valid as long as
  // the EncodedImage lives.
  std::string& out = converted_[static_cast<size_t>(block)];
  out.resize(records.size() * size);
  auto* at = reinterpret_cast<uint8_t*>(out.data());
  for (const Record& record : records) {
    encode(record, at);
    at += size;
  }
  Add(out);
}

void EncodedImage::Add(std::string_view piece) {
  if (piece.empty()) return;
  pieces_.push_back(piece);
  size_ += piece.size();
}

// Pieces point into header_, padding_ and converted_, which is why copying is deleted.
EncodedImage::EncodedImage(const ProgramImage& program) {
  EncodeHeader(LaidOutHeader(program), reinterpret_cast<uint8_t*>(header_.data()));
  // At most eight pieces: the header, six blocks and the padding.
  pieces_.reserve(kBlockCount + 2);
  Add(std::string_view(header_.data(), header_.size()));
  // Must follow the same order as LaidOutHeader, or the header offsets would point at the wrong
  // bytes.
  for (int block : kFileBlockOrder) {
    switch (block) {
      case kStringBlock:
        Add(program.strings);
        // padding_ is all zero bytes. With an empty string block, size_ is 60 and 4 bytes are
        // added, as LaidOutHeader also counts.
        Add(std::string_view(padding_.data(), PaddingAfterStrings(size_)));
        break;
      case kStatementBlock:
        AddRecords(block, program.statements, &EncodeStatement);
        break;
      case kFunctionBlock:
        AddRecords(block, program.functions, &EncodeFunctionRecord);
        break;
      case kGlobalDefBlock:
        AddRecords(block, program.globalDefs, &EncodeDefRecord);
        break;
      case kFieldDefBlock:
        AddRecords(block, program.fieldDefs, &EncodeDefRecord);
        break;
      case kGlobalValueBlock:
        AddRecords(block, program.globalValues, &EncodeCell);
        break;
    }
  }
}

std::string Encode(const ProgramImage& program) {
  const EncodedImage encoded(program);
  std::string out;
  out.reserve(encoded.Size());
  for (std::string_view piece : encoded.Pieces()) out.append(piece);
  return out;
}

std::string DamagedImageMessage(std::string_view detail) {
  std::string message(kDamagedImagePrefix);
  message.append(detail);
  return message;
}

std::variant<ProgramImage, DecodeError> Decode(std::string_view bytes) {
  // Reports block 0, since no block can be checked without a full header.
  if (bytes.size() < kHeaderSize)
    return DecodeError{DecodeError::Kind::TooShort, 0,
                       "image trop courte (" + std::to_string(bytes.size()) +
                           " octets, l'en-tête en compte " + std::to_string(kHeaderSize) + ")"};
  ProgramImage program;
  program.header = DecodeHeader(Bytes(bytes, 0));
  const ImageHeader& header = program.header;
  // Runs before any read, so ReadRecords and substr below stay inside bytes.
  if (std::optional<DecodeError> error = CheckBlocks(header, bytes.size())) return *error;
  program.statements = ReadRecords(bytes, header, kStatementBlock, &DecodeStatement);
  program.globalDefs = ReadRecords(bytes, header, kGlobalDefBlock, &DecodeDefRecord);
  program.fieldDefs = ReadRecords(bytes, header, kFieldDefBlock, &DecodeDefRecord);
  program.functions = ReadRecords(bytes, header, kFunctionBlock, &DecodeFunctionRecord);
  // Only read when it has bytes, because an empty block's offset is unchecked and substr throws
  // for an offset past the end.
  if (header.blockCount[kStringBlock] > 0)
    program.strings =
        std::string(bytes.substr(static_cast<size_t>(header.blockOffset[kStringBlock]),
                                 static_cast<size_t>(header.blockCount[kStringBlock])));
  program.globalValues = ReadRecords(bytes, header, kGlobalValueBlock, &DecodeCell);
  return program;
}

}  // namespace image
