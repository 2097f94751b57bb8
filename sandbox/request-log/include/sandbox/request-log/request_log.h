// The requests a stand-in keeps for its tests to read back, within a bound of
// their number and of their size together, so that clients sending large or
// many requests cannot make it grow without end: the oldest go first.
#ifndef SANDBOX_REQUEST_LOG_REQUEST_LOG_H_
#define SANDBOX_REQUEST_LOG_REQUEST_LOG_H_

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

// What a request's headers cost to keep: their texts, and each one's place
// in the map beside them.
inline std::size_t HeaderBytes(const std::multimap<std::string, std::string>& headers) {
  constexpr std::size_t kPerHeader =
      sizeof(std::pair<const std::string, std::string>) + 4 * sizeof(void*);
  std::size_t bytes = 0;
  for (const auto& h : headers) bytes += h.first.size() + h.second.size() + kPerHeader;
  return bytes;
}

template <typename Entry>
class RequestLog {
 public:
  RequestLog(std::size_t maxEntries, std::size_t maxBytes)
      : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

  // Keeps entry, which costs bytes; then drops the oldest while either bound
  // is passed (an entry larger than the whole bound is not kept at all).
  void Add(Entry entry, std::size_t bytes) {
    bytes_ += bytes;
    entries_.push_back({std::move(entry), bytes});
    while (!entries_.empty() && (entries_.size() > maxEntries_ || bytes_ > maxBytes_)) {
      bytes_ -= entries_.front().bytes;
      entries_.pop_front();
    }
  }

  void Clear() {
    entries_.clear();
    bytes_ = 0;
  }

  // The entries kept, oldest first, those for which keep(entry) holds.
  template <typename Keep>
  std::vector<Entry> Select(Keep keep) const {
    std::vector<Entry> out;
    for (const Kept& k : entries_) {
      if (keep(k.entry)) out.push_back(k.entry);
    }
    return out;
  }
  std::vector<Entry> All() const {
    return Select([](const Entry&) { return true; });
  }

 private:
  struct Kept {
    Entry entry;
    std::size_t bytes;
  };

  const std::size_t maxEntries_;
  const std::size_t maxBytes_;
  std::deque<Kept> entries_;
  std::size_t bytes_ = 0;
};

}  // namespace sandbox

#endif  // SANDBOX_REQUEST_LOG_REQUEST_LOG_H_
