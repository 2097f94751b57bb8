// The keyboard as the host's screen shows it: a widget over the web page
// that shows what the key window's tree holds besides the page (the
// keyboard, with the previews that stand out above it), drawn by the view
// layer, and delivers mouse presses on it as touches of one finger.
#ifndef SANDBOX_KEYBOARD_HOST_KEYBOARD_WIDGET_H_
#define SANDBOX_KEYBOARD_HOST_KEYBOARD_WIDGET_H_

#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/uikit/finger.h"
#include "platform/uikit/window.h"

namespace keyboard_host {

class KeyboardWidget : public QWidget {
 public:
  // Shows `window`'s tree but for `page`, the web view, which the host shows
  // itself. The parent's coordinates are the window's.
  KeyboardWidget(std::shared_ptr<uikit::UIWindow> window, const uikit::UIView* page,
                 QWidget* parent);

  // Places and draws the widget from the tree as it is now; hides it when
  // the tree holds nothing but the page.
  void refresh();

  // Where the widget's point lies in the window.
  uikit::CGPoint WindowPoint(const QPointF& point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::shared_ptr<uikit::UIWindow> window_;
  const uikit::UIView* page_;
  uikit::Finger finger_;
  bool fingerDown_ = false;
  uikit::CGRect region_;  // in the window's points
  QImage picture_;
};

}  // namespace keyboard_host

#endif  // SANDBOX_KEYBOARD_HOST_KEYBOARD_WIDGET_H_
