#include "decompiler/text_render.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "decompiler/solvi_context.h"
#include "image/real_rounding.h"

namespace solvi {
namespace {

constexpr std::string_view kTooLong = "  Chaîne de caractère trop longue";
constexpr std::string_view kBadCharacter = "  Erreur : chaîne contenant un caractère non reconnu";

constexpr size_t kNameBytes = 256;
constexpr size_t kLiteralBytes = 1024;

// The bytes of the string block from offset on, at most limit of them; a text that runs
// to the end of the block ends there. An offset outside the block stops the run.
std::string_view BlockBytes(SolviContext& context, int32_t offset, size_t limit) {
  if (!IsTextOffset(context, offset)) StopAtTextOffset(context, offset);
  const std::string& block = context.stringBlock;
  if (static_cast<size_t>(offset) >= block.size()) return {};  // offset 0 of an empty block
  std::string_view rest(block.data() + offset, block.size() - static_cast<size_t>(offset));
  return rest.substr(0, limit);
}

// Whether a character of a string literal is written without a message.
bool IsRecognised(unsigned char c) {
  return (c >= 32 && c <= 123) || c == 125 || c == 126 || c >= 128;
}

}  // namespace

bool IsTextOffset(const SolviContext& context, int32_t offset) {
  return offset == 0 || (offset > 0 && static_cast<size_t>(offset) < context.stringBlock.size());
}

void StopAtTextOffset(SolviContext& context, int32_t offset) {
  context.Stop("Image invalide : texte à la position " + std::to_string(offset) +
               " hors du bloc des chaînes");
}

std::string NameText(SolviContext& context, int32_t offset) {
  std::string_view bytes = BlockBytes(context, offset, kNameBytes);
  size_t end = bytes.find('\0');
  if (end == std::string_view::npos) {
    end = bytes.size();
    if (end >= kNameBytes) {
      context.console.WriteLine(kTooLong);
      end = kNameBytes - 1;
    }
  }
  return std::string(bytes.substr(0, end));
}

void WriteLiteral(SolviContext& context, int32_t offset) {
  std::string_view bytes = BlockBytes(context, offset, kLiteralBytes);
  size_t end = bytes.find('\0');
  if (end == std::string_view::npos) {
    end = bytes.size();
    // No end among the 1024 bytes read: the text is reported and its first 1024
    // characters are written.
    if (end >= kLiteralBytes) context.console.WriteLine(kTooLong);
  }
  std::string text(bytes.substr(0, end));
  for (char& c : text) {
    unsigned char code = static_cast<unsigned char>(c);
    if (code == '\n') {
      c = '|';
    } else if (!IsRecognised(code)) {
      context.console.WriteLine(kBadCharacter);
    }
  }
  context.Write(text);
}

std::string FormatReal(float value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return (value < 0 ? "-1" : "1") + std::string(39, '0');

  // Decimals: the first step at which the value, multiplied by ten and rounded to a
  // 32-bit float at each step, is whole; at most 6.
  int decimals = 0;
  float y = value;
  while (decimals < 6 && std::trunc(y) != y) {
    y = image::RoundToFloat(static_cast<long double>(y) * 10.0L);
    ++decimals;
  }

  // The value's 18 significant digits: digits[k] stands for 10^(exponent - k).
  // std::to_chars writes what printf's "%.17e" writes, several times faster.
  char buffer[64];
  *std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(static_cast<double>(value)),
                 std::chars_format::scientific, 17)
       .ptr = '\0';
  std::string digits;
  for (const char* p = buffer; *p != '\0' && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  const char* e = std::strchr(buffer, 'e');
  const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
  const int significant = static_cast<int>(digits.size());
  auto digitAt = [&](int power) {
    int k = exponent - power;
    return k >= 0 && k < significant ? digits[k] - '0' : 0;
  };

  // Kept digits, from the highest power (at least 10^0) down to 10^-decimals; a half
  // and more of the first dropped digit raises the last kept one.
  const int top = exponent > 0 ? exponent : 0;
  std::string kept;
  for (int power = top; power >= -decimals; --power)
    kept.push_back(static_cast<char>('0' + digitAt(power)));
  if (digitAt(-decimals - 1) >= 5) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i >= 0)
      ++kept[i];
    else
      kept.insert(kept.begin(), '1');
  }

  const size_t integerDigits = kept.size() - static_cast<size_t>(decimals);
  std::string text = value < 0 ? "-" : "";
  text.append(kept, 0, integerDigits);
  if (decimals > 0) {
    text.push_back('.');
    text.append(kept, integerDigits, std::string::npos);
  }
  return text;
}

}  // namespace solvi
