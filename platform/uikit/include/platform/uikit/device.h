// The device: the operating system's version text, which the host app sets
// ("7.0" until it does).
#ifndef PLATFORM_UIKIT_DEVICE_H_
#define PLATFORM_UIKIT_DEVICE_H_

#include <string>

namespace uikit {

class UIDevice {
 public:
  static UIDevice& currentDevice();

  const std::u16string& systemVersion() const { return systemVersion_; }
  void setSystemVersion(std::u16string version) { systemVersion_ = std::move(version); }

 private:
  std::u16string systemVersion_ = u"7.0";
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_DEVICE_H_
