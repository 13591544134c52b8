// The usage rule of both programs' command line, as a table of first arguments.
#pragma once

namespace testing_support {

// A first argument, and whether it asks for the usage line: it does when it begins with
// "-" or "?", or when it is "/" followed by exactly one character; any other names the
// image (a longer one beginning with "/" is an absolute path).
struct UsageCase {
  const char* argument;
  bool usage;
};

inline constexpr UsageCase kUsageCases[] = {
    {"-", true},        {"-h", true},          {"-x.dat", true},
    {"?", true},        {"?x", true},          {"?.dat", true},
    {"/?", true},       {"/h", true},          {"/", false},
    {"out.dat", false}, {"progs.dat", false},  {"x-", false},
    {"x-y", false},     {"progs?.dat", false}, {"//x", false},
    {"/tmp", false},    {"/tmp/x.dat", false}, {"/images/game/progs.dat", false},
};

}  // namespace testing_support
