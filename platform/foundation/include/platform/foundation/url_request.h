// URLs and URL requests, as far as the keyboard reads them: a request names
// a URL, and a URL is its absolute text.
#ifndef PLATFORM_FOUNDATION_URL_REQUEST_H_
#define PLATFORM_FOUNDATION_URL_REQUEST_H_

#include <string>
#include <utility>

namespace foundation {

class NSURL {
 public:
  explicit NSURL(std::u16string absoluteString) : absoluteString_(std::move(absoluteString)) {}

  const std::u16string& absoluteString() const { return absoluteString_; }

 private:
  std::u16string absoluteString_;
};

class NSURLRequest {
 public:
  explicit NSURLRequest(NSURL url) : url_(std::move(url)) {}

  const NSURL& URL() const { return url_; }

 private:
  NSURL url_;
};

}  // namespace foundation

#endif  // PLATFORM_FOUNDATION_URL_REQUEST_H_
