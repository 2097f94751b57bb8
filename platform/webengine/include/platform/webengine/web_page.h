// One web page in a view of its own, on the browser engine, behind a header
// free of the engine's types: load a URL or HTML, see and refuse every http
// and https navigation the page starts, evaluate scripts, read and move the
// scroll position, place the view and take its picture. An application
// object must exist (see engine.h); everything runs on the main thread, and
// the engine does its work, and calls back, while the event loop runs.
#ifndef PLATFORM_WEBENGINE_WEB_PAGE_H_
#define PLATFORM_WEBENGINE_WEB_PAGE_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace webengine {

struct Point {
  double x = 0;
  double y = 0;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// What started a navigation.
enum class NavigationType {
  kLinkClicked,  // also a script's assignment to location
  kTyped,        // a load by the program (loadUrl, loadHtml)
  kFormSubmitted,
  kBackForward,
  kReload,
  kRedirect,
  kOther,  // for instance a frame's source
};

class WebPage;

class WebPageDelegate {
 public:
  virtual ~WebPageDelegate() = default;

  // Every navigation request to an http or https URL, of the page or of any
  // of its frames, before it starts; false refuses it and the page stays as
  // it is. `url` is the fully percent-encoded URL text. Requests of other
  // schemes are the engine's own business and do not come here.
  virtual bool shouldStartLoadWithRequest(WebPage& page, const std::string& url,
                                          NavigationType type, bool isMainFrame) = 0;

  // A load of the main frame has ended: true when it succeeded. A refused or
  // stopped navigation ends no load.
  virtual void didFinishLoad(WebPage& /*page*/, bool /*ok*/) {}
};

class WebPage {
 public:
  // Text of a script's value: strings as they are, numbers and booleans as
  // the engine writes them, arrays and objects as JSON; absent for undefined
  // and null, and when the script threw.
  using ScriptResult = std::function<void(std::optional<std::string>)>;

  // A view of the given frame (in its parent's coordinates, or the screen's
  // while it has none), shown, with a blank page.
  explicit WebPage(const Rect& frame);
  ~WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  // Not owned; null for none. With none, every navigation goes ahead.
  void setDelegate(WebPageDelegate* delegate);

  void loadUrl(const std::string& url);
  // The HTML as the page, its relative references read against `baseUrl`.
  void loadHtml(const std::string& html, const std::string& baseUrl);

  // Runs the script in the page's own scripting context, after the scripts
  // handed over before it; `done`, when given, gets its value.
  void evaluateJavaScript(const std::string& script, ScriptResult done = nullptr);

  // The page's scroll position in points, as the engine last reported it.
  Point contentOffset() const;
  // Scrolls to the position (instantly, or animated); the engine keeps it
  // within the page, and contentOffset() follows once the page has scrolled.
  void setContentOffset(const Point& offset, bool animated);

  Rect frame() const;
  void setFrame(const Rect& frame);

  // Writes the view's picture, as the engine last drew it, as a PNG file;
  // false when it cannot. What the page changed a moment ago may not show
  // yet: the engine draws on its own schedule.
  bool saveImage(const std::string& path) const;

 private:
  struct Impl;
  friend QWidget* WidgetOf(WebPage& page);  // web_page_qt.h

  std::unique_ptr<Impl> impl_;
};

}  // namespace webengine

#endif  // PLATFORM_WEBENGINE_WEB_PAGE_H_
