// The application's main bundle: the information values that the host app
// declares about itself (its version and the like) and the folder of its
// resources (its images). The host app sets them; the library only reads
// them.
#ifndef PLATFORM_FOUNDATION_BUNDLE_H_
#define PLATFORM_FOUNDATION_BUNDLE_H_

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace foundation {

class Bundle {
 public:
  static Bundle& mainBundle();

  // The value under `key`, or absent.
  std::optional<std::u16string> objectForInfoDictionaryKey(const std::u16string& key) const;

  // Sets or, with an absent value, removes the value under `key`.
  void setInfoValue(const std::u16string& key, std::optional<std::u16string> value);

  // The folder that holds the bundle's resources; empty until the host app
  // sets it.
  const std::string& resourcePath() const { return resourcePath_; }
  void setResourcePath(std::string path) { resourcePath_ = std::move(path); }

 private:
  std::map<std::u16string, std::u16string> info_;
  std::string resourcePath_;
};

}  // namespace foundation

#endif  // PLATFORM_FOUNDATION_BUNDLE_H_
