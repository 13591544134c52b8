// Finding a text that the compiler reads back as a given float.
#pragma once

#include <optional>
#include <string>

namespace solvi {

// Among the texts that the compiler's literal reading turns into exactly `value` (its sign
// included, so -0 gives "-0"), the one with the fewest decimals (0 to 64; none means no
// "."), and among those the one whose decimal value lies nearest to the float's own (a tie:
// the smaller). Written with a "-" for a negative value, no leading zeros and no "."
// without digits. None when no such text exists (a NaN, or a float that no literal of at
// most 64 decimals gives).
std::optional<std::string> ReadBackRealText(float value);

}  // namespace solvi
