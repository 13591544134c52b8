/*
 * Tests how the first command-line argument is read: whether it asks for the usage line, and which
 * image path it names. When no argument is given, the path defaults to "progs.dat".
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Per this table, usage is asked when the first argument starts with '-' or '?', or is exactly two
// characters starting with '/'. An empty list or an empty argument does not ask for it.
TEST(CommandLine, FirstArgumentAsksForTheUsageLine) {
  struct Case {
    std::vector<std::string> args;
    bool usage;
  };
  const Case cases[] = {
      {{}, false},
      {{""}, false},
      {{"-"}, true},
      {{"-h"}, true},
      {{"-x.dat"}, true},
      {{"?"}, true},
      {{"?.dat"}, true},
      {{"/?"}, true},
      {{"/h"}, true},
      {{"/"}, false},            // one character: a path
      {{"/tmp"}, false},         // longer: an absolute path
      {{"a.dat", "-h"}, false},  // only the first argument counts
      {{"progs.dat"}, false},
      {{"x-"}, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets each argument so that a failure message tells an empty argument, shown as "[]",
    // from no argument at all.
    for (const std::string& arg : c.args) shown += "[" + arg + "]";
    EXPECT_EQ(platform::AsksForUsage(c.args), c.usage) << shown;
  }
}

TEST(CommandLine, ImagePathIsTheFirstArgumentTakenWhole) {
  EXPECT_EQ(platform::ImagePath({}), "progs.dat");
  // A 300-byte path comes back unshortened, and a second argument is ignored.
  const std::string longPath(300, 'a');
  EXPECT_EQ(platform::ImagePath({longPath, "b.dat"}), longPath);
  EXPECT_EQ(platform::ImagePath({"/tmp/x.dat"}), "/tmp/x.dat");
}

}  // namespace
