#include "decompiler/text_render.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "decompiler/real_read_back.h"
#include "decompiler/solvi_context.h"
#include "image/real_literal.h"
#include "image/real_rounding.h"

namespace solvi {
namespace {

constexpr std::string_view kTooLong = "  Chaîne de caractère trop longue";
constexpr std::string_view kBadCharacter = "  Erreur : chaîne contenant un caractère non reconnu";

// The text at an offset: the bytes up to its zero byte, whatever their number. A text with
// no zero byte before the end of the string block, which only a damaged image holds, runs
// to the end of the block and is reported. An offset outside the block stops the run.
std::string_view TextAt(SolviContext& context, int32_t offset) {
  if (!IsTextOffset(context, offset)) StopAtTextOffset(context, offset);
  const std::string& block = context.stringBlock;
  if (static_cast<size_t>(offset) >= block.size()) return {};  // offset 0 of an empty block
  std::string_view rest(block.data() + offset, block.size() - static_cast<size_t>(offset));
  const size_t end = rest.find('\0');
  if (end != std::string_view::npos) return rest.substr(0, end);
  context.console.WriteLine(kTooLong);
  return rest;
}

// Whether a character of a string literal is written without a message.
bool IsRecognised(unsigned char c) {
  return (c >= 32 && c <= 123) || c == 125 || c == 126 || c >= 128;
}

// The fixed-point text with 0 to 6 decimals, chosen by repeated multiplication by ten.
std::string SixDecimalText(float value) {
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

}  // namespace

bool IsTextOffset(const SolviContext& context, int32_t offset) {
  return offset == 0 || (offset > 0 && static_cast<size_t>(offset) < context.stringBlock.size());
}

bool TextEquals(const SolviContext& context, int32_t offset, std::string_view text) {
  if (offset <= 0 || static_cast<size_t>(offset) >= context.stringBlock.size())
    return offset == 0 && text.empty();
  std::string_view rest(context.stringBlock);
  rest.remove_prefix(static_cast<size_t>(offset));
  return rest.size() > text.size() && rest.substr(0, text.size()) == text &&
         rest[text.size()] == '\0';
}

void StopAtTextOffset(SolviContext& context, int32_t offset) {
  context.StopOnDamage("texte à la position " + std::to_string(offset) +
                       " hors du bloc des chaînes");
}

std::string NameText(SolviContext& context, int32_t offset) {
  return std::string(TextAt(context, offset));
}

std::string_view NameView(SolviContext& context, int32_t offset) {
  return TextAt(context, offset);
}

void WriteLiteral(SolviContext& context, int32_t offset) {
  // Runs of characters written as they stand go out whole; a line feed is written as "|".
  const std::string_view text = TextAt(context, offset);
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    if (code == '\n') {
      context.Write(text.substr(run, i - run));
      context.Write("|");
      run = i + 1;
    } else if (!IsRecognised(code)) {
      context.console.WriteLine(kBadCharacter);
    }
  }
  context.Write(text.substr(run));
}

std::string FormatReal(float value) {
  std::string text = SixDecimalText(value);
  const float readBack = image::ReadRealText(text);
  if (std::memcmp(&readBack, &value, sizeof value) == 0) return text;
  std::optional<std::string> found = ReadBackRealText(value);
  return found ? *std::move(found) : text;
}

const std::string& FormatReal(SolviContext& context, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  auto [entry, added] = context.realTexts.try_emplace(bits);
  if (added) entry->second = FormatReal(value);
  return entry->second;
}

}  // namespace solvi
