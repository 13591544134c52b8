#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/usage_arguments.h"

namespace {

TEST(CommandLine, FirstArgumentAsksForTheUsageLine) {
  for (const testing_support::UsageCase& c : testing_support::kUsageCases)
    EXPECT_EQ(platform::AsksForUsage({c.argument}), c.usage) << c.argument;
  // No argument, an empty one, and a usage-like argument after the first.
  EXPECT_FALSE(platform::AsksForUsage({}));
  EXPECT_FALSE(platform::AsksForUsage({""}));
  EXPECT_FALSE(platform::AsksForUsage({"a.dat", "-h"}));
}

TEST(CommandLine, ImagePathIsTheFirstArgumentTakenWhole) {
  EXPECT_EQ(platform::ImagePath({}), "progs.dat");
  const std::string longPath(300, 'a');
  EXPECT_EQ(platform::ImagePath({longPath, "b.dat"}), longPath);
  EXPECT_EQ(platform::ImagePath({"/tmp/x.dat"}), "/tmp/x.dat");
}

}  // namespace
