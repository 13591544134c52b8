/*
 * Tests the compiler's constant pools. The string pool appends each distinct text, with its zero
 * byte, to the program's text block once and hands back the same entry on a repeat. The real and
 * vector pools give each distinct value new global slots holding its bits and reuse those slots
 * when the value comes again. The fixture's context already holds content, so the tests take
 * offsets and slots relative to the first value they add.
 */
#include "compiler/constant_pools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compiler_context.h"
#include "image/records.h"
#include "tests/compiler/treva_test_support.h"

namespace {

using image::FloatBits;
using treva::CompilerContext;

class ConstantPoolsTest : public ::testing::Test {
 protected:
  // The context reads from the in-memory files, writes to the run's console, and gets an empty
  // list of source files.
  ConstantPoolsTest() : context_(files_, run_.Console(), {}) {}

  // Uses at(), so asking for a slot beyond the stored values throws rather than reading past the
  // end.
  uint32_t ValueAt(uint16_t slot) const { return context_.program.globalValues.at(slot); }

  platform::MemoryFileSystem files_;
  testing_platform::MemoryEnvironment run_{files_};
  CompilerContext context_;
};

TEST_F(ConstantPoolsTest, EachTextIsStoredOnceInOrderOfFirstUse) {
  // Each new text follows what block 5 holds, with its own zero byte.
  const std::string before = context_.program.strings;
  // Every offset below is measured from the block's size before the first addition.
  const int32_t start = static_cast<int32_t>(before.size());
  treva::StringEntry& first = context_.stringPool.Add(context_, "lamp");
  EXPECT_EQ(first.offset, start);
  // Texts are compared byte for byte, so "LAMP" is a new entry: 5 bytes after "lamp" (4 letters
  // and the zero byte).
  EXPECT_EQ(context_.stringPool.Add(context_, "LAMP").offset, start + 5);  // exact bytes
  // The empty text stores only its zero byte, at start + 10. "lam" then follows at start + 11,
  // even though it is a prefix of "lamp": texts never share bytes.
  EXPECT_EQ(context_.stringPool.Add(context_, "").offset, start + 10);
  EXPECT_EQ(context_.stringPool.Add(context_, "lam").offset, start + 11);
  // A repeat returns the very same entry object, not just an equal offset.
  EXPECT_EQ(&context_.stringPool.Add(context_, "lamp"), &first);
  EXPECT_EQ(context_.stringPool.Add(context_, "").offset, start + 10);
  EXPECT_EQ(context_.program.strings, before + std::string("lamp\0LAMP\0\0lam\0", 15));
}

TEST_F(ConstantPoolsTest, ManyTextsDifferingInOneLateByteAreAllKept) {
  std::vector<int32_t> offsets;
  // The 3000 texts share the 9-character prefix "texts_of_". The second loop checks that each
  // repeat finds its own offset, not that of a text differing only in the last digits.
  for (int i = 0; i < 3000; ++i)
    offsets.push_back(context_.stringPool.Add(context_, "texts_of_" + std::to_string(i)).offset);
  for (int i = 0; i < 3000; ++i)
    ASSERT_EQ(context_.stringPool.Add(context_, "texts_of_" + std::to_string(i)).offset,
              offsets[static_cast<size_t>(i)]);
  EXPECT_EQ(offsets[1] - offsets[0], 11);  // "texts_of_0" and its zero byte
}

TEST_F(ConstantPoolsTest, ZeroAndMinusZeroAreOneRealWithTheFirstSign) {
  treva::RealPool& reals = context_.realPool;
  // -0.0f comes first, so its slot keeps the sign bit, 0x80000000. 0.0f compares equal as a float
  // and gets the same slot.
  const uint16_t minusZero = reals.SlotOf(context_, -0.0f);
  EXPECT_EQ(ValueAt(minusZero), 0x80000000u);
  EXPECT_EQ(reals.SlotOf(context_, 0.0f), minusZero);
  const uint16_t half = reals.SlotOf(context_, 0.5f);
  // Each new value takes the slot right after the previous one.
  EXPECT_EQ(half, minusZero + 1);
  EXPECT_EQ(ValueAt(half), FloatBits(0.5f));
  // -0.5 is a different value from 0.5, so it gets its own slot.
  EXPECT_EQ(reals.SlotOf(context_, -0.5f), half + 1);
  EXPECT_EQ(reals.SlotOf(context_, 0.5f), half);

  // A second pool, writing into the same context, shows that the first sign wins either way: with
  // +0 first, the stored bits are 0.
  treva::RealPool positiveFirst;
  const uint16_t zero = positiveFirst.SlotOf(context_, 0.0f);
  EXPECT_EQ(ValueAt(zero), 0u);
  EXPECT_EQ(positiveFirst.SlotOf(context_, -0.0f), zero);
}

TEST_F(ConstantPoolsTest, ManyRealsEachOnce) {
  treva::RealPool& reals = context_.realPool;
  const uint16_t first = reals.SlotOf(context_, 1.0f);
  for (int i = 2; i <= 2000; ++i)
    ASSERT_EQ(reals.SlotOf(context_, static_cast<float>(i)), first + i - 1);
  for (int i = 1; i <= 2000; ++i)
    ASSERT_EQ(reals.SlotOf(context_, static_cast<float>(i)), first + i - 1);
}

TEST_F(ConstantPoolsTest, VectorsCompareComponentwiseAsFloats) {
  treva::VectorPool& vectors = context_.vectorPool;
  // A vector takes three slots, each holding one component's float bits.
  const uint16_t first = vectors.SlotOf(context_, -0.0f, 0.0f, 1.0f);
  EXPECT_EQ(ValueAt(first), 0x80000000u);
  EXPECT_EQ(ValueAt(first + 1), 0u);
  EXPECT_EQ(ValueAt(first + 2), FloatBits(1.0f));
  // Components compare as floats, so any mix of +0 and -0 matches the first entry.
  EXPECT_EQ(vectors.SlotOf(context_, 0.0f, -0.0f, 1.0f), first);
  EXPECT_EQ(vectors.SlotOf(context_, -0.0f, -0.0f, 1.0f), first);
  // Each component counts, and so does its place.
  EXPECT_EQ(vectors.SlotOf(context_, 1.0f, 0.0f, 0.0f), first + 3);
  EXPECT_EQ(vectors.SlotOf(context_, 0.0f, 1.0f, 0.0f), first + 6);
  EXPECT_EQ(vectors.SlotOf(context_, 0.0f, 0.0f, -1.0f), first + 9);
  // (1, -0, 0) equals (1, 0, 0) as floats and reuses first + 3.
  EXPECT_EQ(vectors.SlotOf(context_, 1.0f, -0.0f, 0.0f), first + 3);
  for (int i = 0; i < 500; ++i)
    ASSERT_EQ(vectors.SlotOf(context_, 2.0f, static_cast<float>(i), 3.0f), first + 12 + 3 * i);
  EXPECT_EQ(vectors.SlotOf(context_, 2.0f, 499.0f, 3.0f), first + 12 + 3 * 499);
}

}  // namespace
