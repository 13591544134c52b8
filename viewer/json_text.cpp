#include "viewer/json_text.h"

#include <cstdio>

namespace lenti {
namespace {

// The length of the valid UTF-8 sequence at the start of text, or 0.
size_t Utf8Length(std::string_view text) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length;
  uint32_t lowest;
  // C0, C1 and F5 and above are never accepted as lead bytes, because they could only start
  // overlong or out-of-range sequences.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  // The mask 0x7F >> length keeps the lead's payload bits: 5, 4 or 3 bits for lengths 2, 3 and 4.
  uint32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // This rejects overlong forms, values above 0x10FFFF and surrogates; for example, E0 80 80
  // decodes to 0, which is below 0x800, so the result is 0.
  return code >= lowest && code <= 0x10FFFF && !surrogate ? length : 0;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c == '\n') {
      json += "\\n";
    } else if (c >= 0x20 && c < 0x7F) {
      json += static_cast<char>(c);
    } else if (const size_t length = c >= 0x80 ? Utf8Length(text.substr(i)) : 0; length > 0) {
      json.append(text.substr(i, length));
      i += length;
      continue;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
    }
    ++i;
  }
  return json + "\"";
}

std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string json = "{";
  for (const auto& [key, value] : members) {
    // A size above 1 means a member already follows the opening brace, so the separator goes only
    // before later members.
    if (json.size() > 1) json += ", ";
    json += JsonString(key) + ": " + value;
  }
  return json + "}";
}

std::string JsonArray(const std::vector<std::string>& values) {
  std::string json = "[";
  for (const std::string& value : values) {
    if (json.size() > 1) json += ", ";
    json += value;
  }
  return json + "]";
}

}  // namespace lenti
