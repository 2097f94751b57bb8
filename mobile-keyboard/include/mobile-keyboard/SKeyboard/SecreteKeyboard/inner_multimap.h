// A small map that keeps its key/value pairs in the order they were added
// and allows any number of pairs with equal keys or equal values. The symbol
// pads keep in it the pair (key tag, key rectangle) of every key they draw
// and look it up both ways: a rectangle can carry a tag for each mode of a
// pad.
//
// Keys are numbers and compare by their value, whatever integer type made
// them; values are rectangles and compare by their four coordinates.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_INNER_MULTIMAP_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_INNER_MULTIMAP_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/uikit/geometry.h"

namespace tastra {

class InnerMultimap {
 public:
  using Key = int64_t;
  using Value = uikit::CGRect;

  // Both arrays empty.
  InnerMultimap() = default;

  // Appends the pair; an existing pair is never replaced.
  void setObject(const Value& value, Key key);
  // The values of all pairs with that key, in pair order; none (not an
  // empty array) when no pair has the key.
  std::optional<std::vector<Value>> objectForKey(Key key) const;
  // The keys of all pairs with that value, in pair order; none when no pair
  // has the value.
  std::optional<std::vector<Key>> objectValueToKey(const Value& value) const;

  // The arrays themselves, not copies: changing them changes the map.
  std::vector<Key>& allKeys() { return keys_; }
  std::vector<Value>& allValues() { return values_; }

  const std::vector<Key>& keys() const { return keys_; }
  // Puts the array in place unchecked. Pair i exists only while both arrays
  // have an element i; a key or value beyond the other array's end belongs
  // to no pair and is never collected.
  void setKeys(std::vector<Key> keys) { keys_ = std::move(keys); }
  const std::vector<Value>& values() const { return values_; }
  void setValues(std::vector<Value> values) { values_ = std::move(values); }

 private:
  std::vector<Key> keys_;
  std::vector<Value> values_;
};

// The new-login symbol pad's map: the same map.
using InnerMultimap2 = InnerMultimap;

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_INNER_MULTIMAP_H_
