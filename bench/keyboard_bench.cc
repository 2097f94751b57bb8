// The keyboard's drawing, timed: a draw pass of the letter pad at 375
// points and scale 2 (its display pass and its compositing into the
// screen's picture) beside a small Cairo/Pango program that draws the same
// keys with its pictures, fonts and layouts kept, as a ratio; and the
// making of the keyboard container with its nine pads.
//
//   tastra_keyboard_bench [all|letter|reference|container] [iterations]
//
// All parts are timed by default; with one part named, only that part runs,
// so that an instruction counter (callgrind) can be pointed at it; the setup
// runs once before the timing.
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_character_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_view.h"
#include "platform/coregraphics/image.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/button.h"
#include "platform/uikit/graphics.h"
#include "platform/uikit/image.h"
#include "platform/uikit/label.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"

namespace {

using Clock = std::chrono::steady_clock;
using uikit::CGRect;

constexpr double kWidth = 375, kHeight = 667, kScale = 2, kKeyboard = 252, kStrip = 36;

// The fastest of `rounds` rounds of `iterations` runs, in microseconds a run.
double Time(int iterations, const std::function<void()>& run) {
  double best = 1e300;
  for (int round = 0; round < 5; ++round) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < iterations; ++i) run();
    const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
    best = std::min(best, spent.count() / iterations);
  }
  return best;
}

std::shared_ptr<uikit::UIWindow> Screen() {
  uikit::UIScreen::mainScreen().setBounds(uikit::CGRectMake(0, 0, kWidth, kHeight));
  uikit::UIScreen::mainScreen().setScale(kScale);
  foundation::Bundle::mainBundle().setResourcePath(KEY_IMAGES_DIR);
  auto window = std::make_shared<uikit::UIWindow>(uikit::UIScreen::mainScreen().bounds());
  window->makeKeyAndVisible();
  return window;
}

// The letter pad in its place, as the container shows it.
struct LetterPad {
  LetterPad() : window(Screen()) {
    uikit::UIGraphicsBeginImageContextWithOptions(uikit::CGSizeMake(1, 1), false, 0);
    pad = std::make_shared<tastra::SKeyboardCharacterView>(
        uikit::CGRectMake(0, kHeight - kKeyboard + kStrip, kWidth, kKeyboard - kStrip));
    uikit::UIGraphicsEndImageContext();
    window->addSubview(pad);
    window->displayIfNeeded();
    uikit::UIGraphicsBeginImageContextWithOptions(pad->bounds().size, false, kScale);
  }
  ~LetterPad() { uikit::UIGraphicsEndImageContext(); }

  // A draw pass, then the pad composited into the screen's picture.
  void Draw() {
    pad->setNeedsDisplay();
    window->displayIfNeeded();
    pad->drawViewHierarchyInRect(pad->bounds(), false);
  }

  std::shared_ptr<uikit::UIWindow> window;
  std::shared_ptr<tastra::SKeyboardCharacterView> pad;
};

// The same keys drawn by a program of its own: the key pictures decoded,
// the fonts and the title layouts made once; a draw paints each key's
// ground stretched over its rectangle, its icon and its title.
class Reference {
 public:
  explicit Reference(LetterPad& letters)
      : size_(letters.pad->bounds().size),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                            static_cast<int>(size_.width * kScale),
                                            static_cast<int>(size_.height * kScale))),
        cr_(cairo_create(surface_)),
        pango_(pango_cairo_create_context(cr_)) {
    cairo_scale(cr_, kScale, kScale);
    pango_cairo_update_context(cr_, pango_);
    const auto normal = uikit::UIImage::imageNamed(u"key_normal");
    // The pad's keys in reading order.
    const std::u16string titles = u"qwertyuiopasdfghjklzxcvbnm";
    size_t next = 0;
    for (const auto& entry : letters.pad->rectToTag()) {
      Add(entry.first, normal, nullptr, titles.substr(next++ % titles.size(), 1),
          u"WenQuanYi Micro Hei", 20);
    }
    for (const auto& subview : letters.pad->subviews()) {
      const auto* button = dynamic_cast<const uikit::UIButton*>(subview.get());
      if (!button) continue;
      const uikit::UIFont font = button->titleLabel()->font();
      Add(button->frame(), button->currentBackgroundImage(), button->currentImage(),
          button->currentTitle().value_or(u""), font.fontName(), font.pointSize());
    }
  }
  ~Reference() {
    for (Key& key : keys_) {
      if (key.layout) g_object_unref(key.layout);
    }
    g_object_unref(pango_);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }

  void Draw() {
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr_);
    cairo_restore(cr_);
    for (const Key& key : keys_) {
      const CGRect& r = key.rect;
      if (key.ground) Paint(key.ground, r);
      if (key.icon) {
        const uikit::CGSize s = key.icon->size();
        Paint(key.icon,
              uikit::CGRectMake(r.origin.x + (r.size.width - s.width) / 2,
                                r.origin.y + (r.size.height - s.height) / 2, s.width, s.height));
      }
      if (key.layout) {
        int w, h;
        pango_layout_get_size(key.layout, &w, &h);
        cairo_move_to(cr_, r.origin.x + (r.size.width - w / double(PANGO_SCALE)) / 2,
                      r.origin.y + (r.size.height - h / double(PANGO_SCALE)) / 2);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        pango_cairo_show_layout(cr_, key.layout);
      }
    }
    cairo_surface_flush(surface_);
  }

 private:
  struct Key {
    CGRect rect;
    std::shared_ptr<uikit::UIImage> ground, icon;
    PangoLayout* layout;
  };

  void Add(CGRect rect, std::shared_ptr<uikit::UIImage> ground,
           std::shared_ptr<uikit::UIImage> icon, const std::u16string& title,
           const std::u16string& font, double size) {
    PangoLayout* layout = nullptr;
    if (!title.empty()) {
      layout = pango_layout_new(pango_);
      const std::string text = foundation::Utf8(title).value_or("");
      pango_layout_set_text(layout, text.c_str(), -1);
      PangoFontDescription* description =
          pango_font_description_from_string(foundation::Utf8(font).value_or("").c_str());
      pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
      pango_layout_set_font_description(layout, description);
      pango_font_description_free(description);
    }
    keys_.push_back(Key{rect, std::move(ground), std::move(icon), layout});
  }

  void Paint(const std::shared_ptr<uikit::UIImage>& image, CGRect r) {
    cairo_surface_t* picture = image->CGImage()->surface();
    const double w = cairo_image_surface_get_width(picture);
    const double h = cairo_image_surface_get_height(picture);
    cairo_save(cr_);
    cairo_translate(cr_, r.origin.x, r.origin.y);
    cairo_scale(cr_, r.size.width / w, r.size.height / h);
    cairo_set_source_surface(cr_, picture, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }

  uikit::CGSize size_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  PangoContext* pango_;
  std::vector<Key> keys_;
};

void Container() {
  uikit::UIGraphicsBeginImageContextWithOptions(uikit::CGSizeMake(1, 1), false, 0);
  const auto keyboard =
      tastra::SKeyboardView::initWithFrame(uikit::CGRectMake(0, 0, kWidth, kKeyboard));
  uikit::UIGraphicsEndImageContext();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 && std::strcmp(argv[1], "all") != 0 ? argv[1] : "";
  const int iterations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  if (!only.empty() && only != "letter" && only != "reference" && only != "container") {
    std::fprintf(stderr,
                 "usage: tastra_keyboard_bench [all|letter|reference|container] [iterations]\n");
    return 2;
  }
  LetterPad letters;
  Reference reference(letters);
  if (!only.empty()) {
    for (int i = 0; i < iterations; ++i) {
      if (only == "letter") letters.Draw();
      if (only == "reference") reference.Draw();
      if (only == "container") Container();
    }
    return 0;
  }
  const double pad = Time(iterations, [&] { letters.Draw(); });
  const double kept = Time(iterations, [&] { reference.Draw(); });
  Container();
  const double container = Time(std::max(1, iterations / 10), Container);
  std::printf("letter pad draw:      %9.1f us\n", pad);
  std::printf("reference draw:       %9.1f us\n", kept);
  std::printf("ratio:                %9.2f\n", pad / kept);
  std::printf("container with pads:  %9.1f us\n", container);
  return 0;
}
