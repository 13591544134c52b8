// A whole program image in memory: the header and the six blocks as typed records, with
// the one encoding of the image file and the one bounds-checked decoding of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "image/records.h"

namespace image {

// The blocks in the order the image file holds them (after the header), which is also the
// order in which the compiler reports them. Block 5 is followed by 1 to 4 padding bytes.
inline constexpr std::array<int, kBlockCount> kFileBlockOrder = {kStringBlock,   kStatementBlock,
                                                                 kFunctionBlock, kGlobalDefBlock,
                                                                 kFieldDefBlock, kGlobalValueBlock};

struct ProgramImage {
  // version, codesysNumber and fieldSlotCount are carried as they stand; block offsets and
  // counts are those read by Decode (Encode works them out from the blocks).
  ImageHeader header;
  std::vector<StatementRecord> statements;  // block 1
  std::vector<DefRecord> globalDefs;        // block 2
  std::vector<DefRecord> fieldDefs;         // block 3
  std::vector<FunctionRecord> functions;    // block 4
  std::string strings;                      // block 5, bytes
  std::vector<uint32_t> globalValues;       // block 6, one 4-byte cell per slot

  // Number of records (block 5: bytes) of block n.
  int64_t Count(int block) const;

  bool operator==(const ProgramImage&) const = default;
};

// The header of the encoded image: the image's version, codesysNumber and fieldSlotCount,
// each block's offset and count as Encode lays them out.
ImageHeader LaidOutHeader(const ProgramImage& program);

// The image file: the laid-out header, then the blocks in file order; block 5 is followed
// by zero bytes up to the next multiple of 4, and by 4 when it already ends on one.
std::string Encode(const ProgramImage& program);

// The same bytes as Encode gives, as pieces to be written one after the other (the empty
// blocks left out), without the whole image being copied into one string: blocks whose
// records are held in memory as the file holds them are viewed in place, so the program
// must outlive the pieces and stay unchanged while they are used; the header, the padding
// and any block that needs converting are encoded into storage of their own.
class EncodedImage {
 public:
  explicit EncodedImage(const ProgramImage& program);
  EncodedImage(const EncodedImage&) = delete;
  EncodedImage& operator=(const EncodedImage&) = delete;

  std::span<const std::string_view> Pieces() const { return pieces_; }
  // The number of bytes of the image file.
  size_t Size() const { return size_; }

 private:
  void Add(std::string_view piece);
  template <typename Record>
  void AddRecords(int block, const std::vector<Record>& records,
                  void (*encode)(const Record&, uint8_t*));

  std::array<char, kHeaderSize> header_{};
  std::array<char, 4> padding_{};
  std::array<std::string, kBlockCount + 1> converted_;  // by block number
  std::vector<std::string_view> pieces_;
  size_t size_ = 0;
};

// The start of every message about a damaged image.
inline constexpr std::string_view kDamagedImagePrefix = "Image invalide : ";
std::string DamagedImageMessage(std::string_view detail);

// Why bytes are not an image.
struct DecodeError {
  enum class Kind {
    TooShort,       // fewer bytes than the header
    NegativeCount,  // a block count below 0
    OutsideFile,    // a block with records that does not lie wholly inside the bytes
  };
  Kind kind;
  int block = 0;  // the block at fault (0 for TooShort)
  // TooShort: "image trop courte (N octets, l'en-tête en compte 60)"; the others: the
  // damaged-image message ("Image invalide : bloc N hors du fichier").
  std::string message;
};

// Reads the header, checks blocks 1 to 6 in turn (a negative count, then a block with
// records outside the bytes), then reads every block through its offset. A block with
// no records may have any offset.
std::variant<ProgramImage, DecodeError> Decode(std::string_view bytes);

}  // namespace image
