/*
 * Puts a Qt WebEngine page and the view that shows it behind WebPage, translating URLs, script
 * values and geometry between Qt's types and the standard library's. EnginePage holds the delegate
 * pointer that both paths to the program read: navigation requests, which wait for its answer, and
 * the end of a load, which a signal connection reports. Scripts and scrolling are handed to the
 * engine and take effect later, so their results need a running event loop. The view may be
 * deleted by a window of the program, hence the null checks before it is used.
 */
#include "platform/webengine/web_page.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/webengine/web_page_qt.h"

namespace webengine {

namespace {

// Qt's remaining navigation types fall to kOther, so the switch has a result for any value.
NavigationType TypeOf(QWebEnginePage::NavigationType type) {
  switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
      return NavigationType::kLinkClicked;
    case QWebEnginePage::NavigationTypeTyped:
      return NavigationType::kTyped;
    case QWebEnginePage::NavigationTypeFormSubmitted:
      return NavigationType::kFormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
      return NavigationType::kBackForward;
    case QWebEnginePage::NavigationTypeReload:
      return NavigationType::kReload;
    case QWebEnginePage::NavigationTypeRedirect:
      return NavigationType::kRedirect;
    default:
      return NavigationType::kOther;
  }
}

// Undefined and null give no value. Lists and maps become compact JSON, such as [1,"x",false];
// other values take QVariant's own text, so 3 gives "3" and true gives "true".
std::optional<std::string> TextOf(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QStringList:
      return QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact).toStdString();
    default:
      return value.toString().toStdString();
  }
}

// A number as script text; what is no number scrolls to the start.
std::string ScriptNumber(double value) {
  char text[32];
  // Seventeen significant digits carry a double without loss, and the longest such text, with sign
  // and exponent, fits the 32 bytes.
  std::snprintf(text, sizeof text, "%.17g", std::isfinite(value) ? value : 0.0);
  return text;
}

QString ToQString(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

class EnginePage : public QWebEnginePage {
 public:
  explicit EnginePage(WebPage* owner) : owner_(owner) {}

  void setDelegate(WebPageDelegate* delegate) { delegate_ = delegate; }
  WebPageDelegate* delegate() const { return delegate_; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    // Data URLs and custom schemes go ahead without the delegate being asked.
    const QString scheme = url.scheme();
    if (delegate_ == nullptr || (scheme != "http" && scheme != "https")) return true;
    // FullyEncoded keeps the escapes: %25ab stays %25ab instead of turning into %ab, and the text
    // is plain ASCII.
    return delegate_->shouldStartLoadWithRequest(
        *owner_, url.toString(QUrl::FullyEncoded).toStdString(), TypeOf(type), isMainFrame);
  }

 private:
  // Not owned; the owner holds this page through its Impl and so outlives it.
  WebPage* owner_;
  WebPageDelegate* delegate_ = nullptr;
};

struct WebPage::Impl {
  // The page belongs to us, the view possibly to a program's window.
  std::unique_ptr<EnginePage> page;
  // Becomes null by itself when a parent widget deletes the view.
  QPointer<QWebEngineView> view;
  QMetaObject::Connection loading;
};

WebPage::WebPage(const Rect& frame) : impl_(std::make_unique<Impl>()) {
  impl_->page = std::make_unique<EnginePage>(this);
  impl_->view = new QWebEngineView();
  impl_->view->setPage(impl_->page.get());
  // Animated scrolling, as setContentOffset offers, is off by default.
  impl_->page->settings()->setAttribute(QWebEngineSettings::ScrollAnimatorEnabled, true);
  impl_->loading = QObject::connect(
      impl_->page.get(), &QWebEnginePage::loadingChanged,
      [this](const QWebEngineLoadingInfo& info) {
        // Started and stopped loads are passed over. A navigation the delegate refuses ends as
        // stopped, so it causes no didFinishLoad.
        const auto status = info.status();
        if (status != QWebEngineLoadingInfo::LoadSucceededStatus &&
            status != QWebEngineLoadingInfo::LoadFailedStatus) {
          return;
        }
        if (WebPageDelegate* d = impl_->page->delegate()) {
          d->didFinishLoad(*this, status == QWebEngineLoadingInfo::LoadSucceededStatus);
        }
      });
  setFrame(frame);
  impl_->view->show();
}

WebPage::~WebPage() {
  // Callbacks are cut off before the teardown, so nothing the engine emits meanwhile reaches the
  // delegate with a half-destroyed page.
  impl_->page->setDelegate(nullptr);
  QObject::disconnect(impl_->loading);
  // The view shows the page, so it goes first.
  delete impl_->view.data();
}

void WebPage::setDelegate(WebPageDelegate* delegate) { impl_->page->setDelegate(delegate); }

void WebPage::loadUrl(const std::string& url) { impl_->page->load(QUrl(ToQString(url))); }

void WebPage::loadHtml(const std::string& html, const std::string& baseUrl) {
  impl_->page->setHtml(ToQString(html), QUrl(ToQString(baseUrl)));
}

void WebPage::evaluateJavaScript(const std::string& script, ScriptResult done) {
  // Calling an empty std::function throws, so a script without a callback takes the overload that
  // reports no result.
  if (!done) {
    impl_->page->runJavaScript(ToQString(script));
    return;
  }
  impl_->page->runJavaScript(
      ToQString(script), [done = std::move(done)](const QVariant& value) { done(TextOf(value)); });
}

// The position last reported by the engine; right after setContentOffset it can still be the old
// one.
Point WebPage::contentOffset() const {
  const QPointF p = impl_->page->scrollPosition();
  return Point{p.x(), p.y()};
}

void WebPage::setContentOffset(const Point& offset, bool animated) {
  // The behaviour is spelled out both ways because "instant" also overrides a smooth scrolling
  // style set by the page.
  impl_->page->runJavaScript(ToQString("window.scrollTo({left: " + ScriptNumber(offset.x) +
                                       ", top: " + ScriptNumber(offset.y) + ", behavior: '" +
                                       (animated ? "smooth" : "instant") + "'})"));
}

Rect WebPage::frame() const {
  if (!impl_->view) return Rect{};
  const QRect g = impl_->view->geometry();
  return Rect{static_cast<double>(g.x()), static_cast<double>(g.y()),
              static_cast<double>(g.width()), static_cast<double>(g.height())};
}

void WebPage::setFrame(const Rect& frame) {
  if (!impl_->view) return;
  // Qt places widgets on whole pixels: a width of 320.5 becomes 321, and frame() then returns 321.
  impl_->view->setGeometry(
      static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(frame.y)),
      static_cast<int>(std::lround(frame.width)), static_cast<int>(std::lround(frame.height)));
}

bool WebPage::saveImage(const std::string& path) const {
  if (!impl_->view) return false;
  return impl_->view->grab().save(ToQString(path), "PNG");
}

// Null once the view has been deleted with its parent.
QWidget* WidgetOf(WebPage& page) { return page.impl_->view.data(); }

}  // namespace webengine
