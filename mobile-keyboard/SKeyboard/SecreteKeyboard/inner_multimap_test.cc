/*
 * Checks a list of key and rectangle pairs that can be searched from either side. Pairs are
 * matched by position in two parallel arrays, so the tests cover order, repeated pairs, changes
 * made directly to the arrays and arrays of unequal length. A lookup gives no value when nothing
 * matches, which is distinct from an empty list.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/inner_multimap.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "gtest/gtest.h"

namespace tastra {
namespace {

using uikit::CGRect;
using uikit::CGRectMake;
using Keys = std::optional<std::vector<int64_t>>;
using Rects = std::optional<std::vector<CGRect>>;

const CGRect kA = CGRectMake(2, 10, 34, 44.5);
const CGRect kB = CGRectMake(39.5, 10, 34, 44.5);
const CGRect kC = CGRectMake(2, 63.5, 34, 44.5);

TEST(InnerMultimapTest, PairsInOrderLookedUpBothWays) {
  InnerMultimap map;
  EXPECT_EQ(map.objectForKey(255), std::nullopt) << "none, not an empty array";
  EXPECT_EQ(map.objectValueToKey(kA), std::nullopt);

  map.setObject(kA, 62);
  map.setObject(kB, int32_t{63});
  map.setObject(kA, 255);  // the same rectangle, the other mode's tag
  map.setObject(kC, 62);
  map.setObject(kA, 62);  // a pair added twice is kept twice
  EXPECT_EQ(map.keys(), (std::vector<int64_t>{62, 63, 255, 62, 62}));
  EXPECT_EQ(map.values(), (std::vector<CGRect>{kA, kB, kA, kC, kA}));

  struct KeyCase {
    int64_t key;
    Rects values;
  };
  const KeyCase byKey[] = {
      {62, std::vector<CGRect>{kA, kC, kA}},
      {int64_t{63}, std::vector<CGRect>{kB}},  // added as a 32-bit number
      {255, std::vector<CGRect>{kA}},
      {64, std::nullopt},
      {0, std::nullopt},
  };
  for (const KeyCase& c : byKey) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(map.objectForKey(c.key), c.values);
  }

  struct ValueCase {
    CGRect value;
    Keys keys;
  };
  const ValueCase byValue[] = {
      {kA, std::vector<int64_t>{62, 255, 62}},
      {kB, std::vector<int64_t>{63}},
      {CGRectMake(2, 63.5, 34, 44.5), std::vector<int64_t>{62}},  // equal, not the same
      {CGRectMake(2, 63.5, 34, 44.25), std::nullopt},
      {uikit::CGRectZero, std::nullopt},
  };
  for (const ValueCase& c : byValue) {
    SCOPED_TRACE(testing::Message() << c.value);
    EXPECT_EQ(map.objectValueToKey(c.value), c.keys);
  }
}

TEST(InnerMultimapTest, AllKeysAndValuesAreTheMapsOwnArrays) {
  InnerMultimap map;
  map.setObject(kA, 62);
  map.setObject(kB, 63);
  std::vector<CGRect> found = *map.objectForKey(62);
  found.push_back(kC);
  EXPECT_EQ(map.objectForKey(62)->size(), 1u) << "a lookup's result is a copy";

  // The array is the map's own, so this write turns the pair of 63 and kB into one of 62 and kB.
  map.allKeys()[1] = 62;
  EXPECT_EQ(map.objectForKey(62), (std::vector<CGRect>{kA, kB}));
  map.allValues().push_back(kC);
  // The two appends together form a third pair, at index 2 of both arrays, which the lookup of kC
  // then finds.
  map.allKeys().push_back(64);
  EXPECT_EQ(map.objectValueToKey(kC), (std::vector<int64_t>{64}));
}

TEST(InnerMultimapTest, ArraysOfDifferentLengthsGiveOnlyWholePairs) {
  InnerMultimap map;
  map.setKeys({62, 63, 62});
  map.setValues({kA});
  EXPECT_EQ(map.objectForKey(62), (std::vector<CGRect>{kA})) << "key 2 has no value";
  // 63 is at index 1 but the only value is at index 0, so the search stops before collecting
  // anything and returns an empty list.
  EXPECT_EQ(map.objectForKey(63), std::vector<CGRect>{}) << "found, but in no pair";
  map.setValues({kA, kB, kC, kC});
  // kC is at indexes 2 and 3, and the three keys end at index 2, so only the 62 there is returned.
  EXPECT_EQ(map.objectValueToKey(kC), (std::vector<int64_t>{62})) << "value 3 has no key";
}

}  // namespace
}  // namespace tastra
