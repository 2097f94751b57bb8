#include "mobile-keyboard/SKeyboard/SecreteKeyboard/inner_multimap.h"

#include <algorithm>

namespace tastra {

namespace {

// The elements of `collected` at the places where `searched` holds an
// element equal to `wanted`, in order; none when `searched` holds none. A
// place past the end of `collected` ends the search: the pairs end there.
template <class S, class C>
std::optional<std::vector<C>> Collect(const std::vector<S>& searched, const S& wanted,
                                      const std::vector<C>& collected) {
  auto found = std::find(searched.begin(), searched.end(), wanted);
  if (found == searched.end()) return std::nullopt;
  std::vector<C> result;
  while (found != searched.end()) {
    const auto index = static_cast<size_t>(found - searched.begin());
    if (index >= collected.size()) break;
    result.push_back(collected[index]);
    found = std::find(found + 1, searched.end(), wanted);
  }
  return result;
}

}  // namespace

void InnerMultimap::setObject(const Value& value, Key key) {
  keys_.push_back(key);
  values_.push_back(value);
}

std::optional<std::vector<InnerMultimap::Value>> InnerMultimap::objectForKey(Key key) const {
  return Collect(keys_, key, values_);
}

std::optional<std::vector<InnerMultimap::Key>> InnerMultimap::objectValueToKey(
    const Value& value) const {
  return Collect(values_, value, keys_);
}

}  // namespace tastra
