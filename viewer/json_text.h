// Texts and values written as JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lenti {

// A JSON string: quotes, backslashes and control characters escaped; valid UTF-8 kept as it
// is; every other byte (a text of the image in another code page) as the character of that
// code (\u00XX), so that the result is always valid JSON.
std::string JsonString(std::string_view text);

// {"key": value, ...} from pairs whose values are already JSON.
std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& members);

// [value, ...] from values that are already JSON.
std::string JsonArray(const std::vector<std::string>& values);

inline std::string JsonNumber(int64_t value) {
  return std::to_string(value);
}

}  // namespace lenti
