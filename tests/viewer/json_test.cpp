// The JSON form of the listings: texts escaped so that any image gives valid JSON, and the
// sample's listings worked out from the compiler's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/viewer/viewer_test_support.h"
#include "viewer/json_text.h"

namespace inspector_test {
namespace {

TEST(Json, StringsAreAlwaysValid) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "\"\""},
      {"abc", "\"abc\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"one\ntwo", "\"one\\ntwo\""},
      {"\t\x01\x7f", "\"\\u0009\\u0001\\u007f\""},
      {"syst\xc3\xa8me", "\"syst\xc3\xa8me\""},  // UTF-8 kept
      {"\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xe2\x82\xac\xf0\x9f\x98\x80\""},
      {"caf\xe9", "\"caf\\u00e9\""},                             // a byte of another code page
      {"\xc3", "\"\\u00c3\""},                                   // a sequence cut short
      {"\xc0\x80", "\"\\u00c0\\u0080\""},                        // an overlong form
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},             // a surrogate
      {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // beyond U+10FFFF
      {std::string("a\0b", 3), "\"a\\u0000b\""},
  };
  // The zero-byte case is built with an explicit length of 3 so the byte reaches JsonString.
  // Streaming the expected text names the case that failed.
  for (const auto& [text, json] : cases) EXPECT_EQ(lenti::JsonString(text), json) << json;
  // JsonObject and JsonArray take values already in JSON form and insert them as they are, which
  // is why "1" and "[]" come out unquoted. Keys are quoted and followed by ": ", and items are
  // joined by ", ".
  EXPECT_EQ(lenti::JsonObject({}), "{}");
  EXPECT_EQ(lenti::JsonObject({{"a", "1"}, {"b", "[]"}}), "{\"a\": 1, \"b\": []}");
  EXPECT_EQ(lenti::JsonArray({"1", "\"x\""}), "[1, \"x\"]");
}

TEST(Json, ListingsOfTheSample) {
  // Inspect appends progs.dat, so "g" is followed by an image and names the one function to list.
  // The listings still come out as fields, functions, code, whatever the order of the options.
  const testing_support::RunResult result = Inspect(
      CompileToImage({{"a.qc", kSample}}), {"--json", "--code", "g", "--fields", "--functions"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.errors, "");
  // Jump operands are relative to the statement's own position: JumpIfNot at 3 with b = 3 goes to
  // 6, and Jump at 5 with a = 65533, read as -3, goes back to 2. Slot 46 has no definition and is
  // shown as t46. The 5 local slots of g from 39 cover a, p and l.
  EXPECT_EQ(
      result.output,
      Lines({
          "{",
          "\"image\": \"progs.dat\",",
          "\"fields\": [",
          "  {\"record\": 1, \"fieldSlot\": 0, \"type\": \"Real\", \"flags\": 0, \"flagsText\": "
          "\"-\", \"name\": \"w\"}",
          "],",
          "\"functions\": [",
          "  {\"number\": 1, \"name\": \"g\", \"file\": \"a.qc\", \"external\": null, "
          "\"firstStatement\": 1, \"firstLocalSlot\": 39, \"localSlotCount\": 5, \"parameters\": "
          "[{\"name\": \"a\", \"size\": 1}, {\"name\": \"p\", \"size\": 3}]},",
          "  {\"number\": 2, \"name\": \"f\", \"file\": \"a.qc\", \"external\": null, "
          "\"firstStatement\": 8, \"firstLocalSlot\": 48, \"localSlotCount\": 0, \"parameters\": "
          "[]}",
          "],",
          "\"code\": [",
          "  {\"number\": 1, \"name\": \"g\", \"file\": \"a.qc\", \"external\": null, "
          "\"firstStatement\": 1, \"ended\": true, \"statements\": [",
          "    {\"position\": 1, \"opcode\": \"AddReal\", \"operands\": [\"a\", \"2\", \"l\"], "
          "\"op\": 6, \"a\": 39, \"b\": 44, \"c\": 43},",
          "    {\"position\": 2, \"opcode\": \"Less\", \"operands\": [\"l\", \"5\", \"t46\"], "
          "\"op\": "
          "22, \"a\": 43, \"b\": 45, \"c\": 46},",
          "    {\"position\": 3, \"opcode\": \"JumpIfNot\", \"operands\": [\"t46\", \"-> 6\"], "
          "\"op\": 50, \"a\": 46, \"b\": 3, \"c\": 0},",
          "    {\"position\": 4, \"opcode\": \"AddReal\", \"operands\": [\"l\", \"1\", \"l\"], "
          "\"op\": 6, \"a\": 43, \"b\": 47, \"c\": 43},",
          "    {\"position\": 5, \"opcode\": \"Jump\", \"operands\": [\"-> 2\"], \"op\": 61, "
          "\"a\": "
          "65533, \"b\": 0, \"c\": 0},",
          "    {\"position\": 6, \"opcode\": \"Return\", \"operands\": [\"l\"], \"op\": 43, \"a\": "
          "43, \"b\": 0, \"c\": 0},",
          "    {\"position\": 7, \"opcode\": \"EndFunction\", \"operands\": [], \"op\": 0, \"a\": "
          "0, "
          "\"b\": 0, \"c\": 0}",
          "  ]}",
          "]",
          "}",
      }));
}

TEST(Json, GlobalsAndSummaryOfTheSample) {
  const std::string image = CompileToImage({{"a.qc", kSample}});
  // Only fragments of the globals listing are checked. A fragment ending in ",\n" is not the last
  // entry, and the fragment of s stops before its raw number.
  const testing_support::RunResult globals = Inspect(image, {"--json", "--globals"});
  EXPECT_EQ(globals.exitCode, 0);
  // The raw number of the constant 2 is 1073741824, that is 0x40000000, the IEEE-754
  // single-precision bits of 2.0. The marker's French text keeps its UTF-8 bytes unescaped, while
  // the quotes that the string's shown value carries are escaped.
  for (const char* line : {
           "  {\"record\": 3, \"slot\": 30, \"type\": \"Void\", \"flags\": 128, \"flagsText\": "
           "\"marqueur\", \"name\": \"end_sys_globals\", \"value\": \"fin des globales "
           "syst\xc3\xa8me\", \"raw\": 0},\n",
           "  {\"record\": 10, \"slot\": 36, \"type\": \"String\", \"flags\": 0, \"flagsText\": "
           "\"-\", \"name\": \"s\", \"value\": \"\\\"a|b\\\"\", \"raw\": ",
           "  {\"record\": 19, \"slot\": 44, \"type\": \"Real\", \"flags\": 0, \"flagsText\": "
           "\"-\", \"name\": \"IMMEDIATE\", \"value\": \"2\", \"raw\": 1073741824},\n",
       })
    EXPECT_NE(globals.output.find(line), std::string::npos) << line;

  // With no listing, --json gives the summary: 17 statements of 8 bytes make 136, and the 50 slots
  // split into 28 + 14 + 4 + 2 + 2. The last fragment closes the summary and then the whole
  // object.
  const testing_support::RunResult summary = Inspect(image, {"--json"});
  EXPECT_EQ(summary.exitCode, 0);
  for (const char* part : {
           "\"codesys\": 1, \"fieldSlotCount\": 1, \"blocks\": [{\"block\": 1, \"contents\": "
           "\"instructions\", ",
           "\"count\": 17, \"bytes\": 136}",
           "\"functions\": {\"total\": 2, \"defined\": 2, \"external\": 0}",
           "\"slots\": {\"total\": 50, \"reserved\": 28, \"named\": 14, \"constants\": 4, "
           "\"markers\": 2, \"temporaries\": 2}",
           "\"endSysGlobals\": {\"slot\": 30, \"name\": \"end_sys_globals\"}, \"endSysFields\": "
           "{\"slot\": 32, \"name\": \"end_sys_fields\"}}\n}\n",
       })
    EXPECT_NE(summary.output.find(part), std::string::npos) << part;
}

TEST(Json, NotForComparisons) {
  const testing_support::RunResult result =
      Inspect(CompileToImage({{"a.qc", kSample}}), {"--json", "--compare", "progs.dat"});
  // Since --compare was asked for, the usage error exits with 2 rather than 1, and the message is
  // followed by a hint to run --help.
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.errors,
            "lenti : --json ne s'applique pas à --compare\nEssayez « lenti --help ».\n");
}

}  // namespace
}  // namespace inspector_test
