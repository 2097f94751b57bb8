// The keyboard's drawing, timed: a draw pass of the letter pad at 375
// points and scale 2 (the picture cleared, its display pass and its
// compositing into the picture) beside a small Cairo/Pango program that
// draws the same picture with its pictures, fonts and layouts kept, as a
// ratio; and the making of the keyboard container with its nine pads. The
// pixels in which the two pictures differ are counted, and both are saved as
// PNGs beside the program for people to look at.
//
//   tastra_keyboard_bench [all|letter|reference|container] [iterations]
//
// All parts are timed by default; with one part named, only that part runs,
// so that an instruction counter (callgrind) can be pointed at it; the setup
// runs once before the timing.
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_character_view.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_view.h"
#include "platform/coregraphics/image.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/button.h"
#include "platform/uikit/graphics.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"
#include "sandbox/testing/command_line.h"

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

  // The picture cleared, a draw pass, then the pad composited into it.
  void Draw() {
    cairo_t* cr = uikit::UIGraphicsGetCurrentContext()->cairo();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    pad->setNeedsDisplay();
    window->displayIfNeeded();
    pad->drawViewHierarchyInRect(pad->bounds(), false);
  }

  cairo_surface_t* Picture() const {
    cairo_surface_t* picture = uikit::UIGraphicsGetCurrentContext()->surface();
    cairo_surface_flush(picture);
    return picture;
  }

  std::shared_ptr<uikit::UIWindow> window;
  std::shared_ptr<tastra::SKeyboardCharacterView> pad;
};

// Surfaces and Cairo contexts held for the life of the reference.
using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Cairo = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

Surface NewSurface(double width, double height) {
  return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(width)),
                                            static_cast<int>(std::ceil(height))),
                 cairo_surface_destroy);
}

// A Cairo context on `surface` whose user space is y-up, one unit a pixel,
// with the lower edge at `height`.
Cairo YUp(cairo_surface_t* surface, double height) {
  Cairo cr(cairo_create(surface), cairo_destroy);
  cairo_matrix_t flip;
  cairo_matrix_init(&flip, 1, 0, 0, -1, 0, height);
  cairo_set_matrix(cr.get(), &flip);
  return cr;
}

// A view's picture: points of its bounds, y downward, at the screen's scale.
Cairo ViewSpace(cairo_surface_t* surface, double heightInPixels) {
  Cairo cr = YUp(surface, heightInPixels);
  cairo_translate(cr.get(), 0, heightInPixels);
  cairo_scale(cr.get(), kScale, -kScale);
  return cr;
}

// A picture of `width` by `height` pixels stretched over `r` in a y-up user
// space, its edge rows and columns carried to the rectangle's edges.
void PaintInRect(cairo_t* cr, CGRect r, cairo_surface_t* picture, double width, double height) {
  cairo_save(cr);
  cairo_translate(cr, r.origin.x, r.origin.y + r.size.height);
  cairo_scale(cr, r.size.width / width, -r.size.height / height);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  cairo_paint(cr);
  cairo_restore(cr);
}

// The same, upright in a y-down user space.
void PaintUpright(cairo_t* cr, CGRect r, cairo_surface_t* picture, double width, double height) {
  cairo_save(cr);
  cairo_translate(cr, 0, r.origin.y * 2 + r.size.height);
  cairo_scale(cr, 1, -1);
  PaintInRect(cr, r, picture, width, height);
  cairo_restore(cr);
}

// A Pango context for texts drawn with the Cairo context's current
// transformation (for measuring, without one): points as user-space units,
// no hinting and no rounding, grey antialiasing.
PangoContext* NewPangoContext(cairo_t* cr) {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  pango_cairo_context_set_resolution(context, 72);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  if (cr) pango_cairo_update_context(cr, context);
  return context;
}

guint16 Channel(double v) {
  return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

// A one-line layout of `text` in the font of that name and size and `colour`.
PangoLayout* NewLayout(PangoContext* context, const std::u16string& text,
                       const std::u16string& font, double size,
                       const coregraphics::CGColor& colour) {
  PangoLayout* layout = pango_layout_new(context);
  const std::string utf8 = foundation::Utf8(text).value_or("");
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  PangoFontDescription* description =
      pango_font_description_from_string(foundation::Utf8(font).value_or("").c_str());
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(
      attributes,
      pango_attr_foreground_new(Channel(colour.red), Channel(colour.green), Channel(colour.blue)));
  pango_attr_list_insert(
      attributes, pango_attr_foreground_alpha_new(std::max<guint16>(1, Channel(colour.alpha))));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  return layout;
}

// The size of the layout's first line box, in whole points.
uikit::CGSize BoxOf(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return uikit::CGSizeMake(
      std::ceil(static_cast<double>(logical.width) / PANGO_SCALE),
      std::ceil(static_cast<double>(logical.y + logical.height) / PANGO_SCALE));
}

double BaselineOf(PangoLayout* layout) {
  return static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
}

// The pad's picture drawn by a program of its own in the pad's way, with
// everything that does not change kept: the letter keys' ground at its
// pixel size, the fonts and layouts of their titles, and the pixels of the
// control keys' grounds, icons and titles. A draw clears the picture, draws
// each letter key's title onto a copy of the ground and paints it into the
// key's rectangle, then paints the control keys' pixels.
class Reference {
 public:
  explicit Reference(LetterPad& letters)
      : size_(letters.pad->bounds().size),
        surface_(NewSurface(size_.width * kScale, size_.height * kScale)),
        cr_(ViewSpace(surface_.get(), std::ceil(size_.height * kScale))),
        ground_(nullptr, cairo_surface_destroy),
        scratch_(nullptr, cairo_surface_destroy),
        scratchCr_(nullptr, cairo_destroy) {
    const auto rects = letters.pad->rectToTag();
    if (rects.empty()) return;
    const uikit::CGSize key = rects.begin()->first.size;
    MakeGround(key);
    // The titles are drawn y-up into the ground, which is painted flipped.
    letterPango_ = NewPangoContext(scratchCr_.get());
    measuring_ = NewPangoContext(nullptr);

    for (const auto& entry : rects) {
      // The character of the key's code, as the pad with shift off shows it.
      const std::u16string letter = tastra::GetStringUsingIndex(entry.second);
      const auto white = uikit::UIColor::whiteColor().CGColor();
      PangoLayout* measured = NewLayout(measuring_, letter, kFont, 20, white);
      const uikit::CGSize box = BoxOf(measured);
      g_object_unref(measured);
      PangoLayout* layout = NewLayout(letterPango_, letter, kFont, 20, white);
      pango_layout_set_width(layout, static_cast<int>(std::floor(box.width * PANGO_SCALE)));
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
      const CGRect r = entry.first;
      letters_.push_back(
          Letter{r,
                 uikit::CGRectMake((r.size.width - box.width + 1) / 2,
                                   (r.size.height - box.height + 2) / 2, box.width, box.height),
                 layout, BaselineOf(layout)});
    }
    for (const auto& subview : letters.pad->subviews()) {
      if (!dynamic_cast<const uikit::UIButton*>(subview.get())) continue;
      for (const auto& part : subview->subviews()) AddPart(*subview, *part);
    }
  }
  ~Reference() {
    for (Letter& letter : letters_) g_object_unref(letter.layout);
    if (letterPango_) g_object_unref(letterPango_);
    if (measuring_) g_object_unref(measuring_);
  }

  void Draw() {
    cairo_t* cr = cr_.get();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(ground_.get())) *
                         cairo_image_surface_get_height(ground_.get());
    cairo_surface_flush(ground_.get());
    for (const Letter& letter : letters_) {
      cairo_surface_flush(scratch_.get());
      std::memcpy(cairo_image_surface_get_data(scratch_.get()),
                  cairo_image_surface_get_data(ground_.get()), bytes);
      cairo_surface_mark_dirty(scratch_.get());
      cairo_t* t = scratchCr_.get();
      cairo_save(t);
      cairo_translate(t, 0, letter.rect.size.height);
      cairo_scale(t, 1, -1);
      cairo_translate(t, letter.title.origin.x, letter.title.origin.y + letter.title.size.height);
      cairo_scale(t, 1, -1);
      cairo_move_to(t, 0, letter.baseline);
      pango_cairo_show_layout_line(t, pango_layout_get_line_readonly(letter.layout, 0));
      cairo_restore(t);
      cairo_surface_flush(scratch_.get());
      PaintInRect(cr, letter.rect, scratch_.get(), pixels_.width, pixels_.height);
    }
    for (const Part& part : parts_) {
      cairo_save(cr);
      cairo_translate(cr, part.button.x, part.button.y);
      cairo_translate(cr, part.frame.origin.x, part.frame.origin.y);
      PaintUpright(cr, uikit::CGRectMake(0, 0, part.frame.size.width, part.frame.size.height),
                   part.pixels.get(), cairo_image_surface_get_width(part.pixels.get()),
                   cairo_image_surface_get_height(part.pixels.get()));
      cairo_restore(cr);
    }
    cairo_surface_flush(surface_.get());
  }

  cairo_surface_t* Picture() const { return surface_.get(); }

 private:
  static constexpr char16_t kFont[] = u"WenQuanYi Micro Hei";

  struct Letter {
    CGRect rect;
    CGRect title;  // in the key, y upward from its lower edge
    PangoLayout* layout;
    double baseline;
  };
  struct Part {
    uikit::CGPoint button;  // the key's place in the pad
    CGRect frame;           // the part's place in the key
    Surface pixels;
  };

  // The key picture at the key's size in points, one pixel a point, then at
  // the screen's pixel density: the ground every letter key's title is
  // drawn onto.
  void MakeGround(uikit::CGSize key) {
    const auto picture = uikit::UIImage::imageNamed(u"key_normal");
    Surface points = NewSurface(key.width, key.height);
    {
      Cairo cr = YUp(points.get(), key.height);
      cairo_translate(cr.get(), 0, key.height);
      cairo_scale(cr.get(), 1, -1);
      if (picture) {
        cairo_surface_t* s = picture->CGImage()->surface();
        PaintInRect(cr.get(), uikit::CGRectMake(0, 0, key.width, key.height), s,
                    cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
      }
    }
    cairo_surface_flush(points.get());
    pixels_ = uikit::CGSizeMake(static_cast<float>(key.width) * static_cast<float>(kScale),
                                key.height * kScale);
    ground_ = NewSurface(pixels_.width, pixels_.height);
    {
      Cairo cr = YUp(ground_.get(), pixels_.height);
      cairo_scale(cr.get(), kScale, kScale);
      PaintInRect(cr.get(), uikit::CGRectMake(0, 0, key.width, key.height), points.get(), key.width,
                  key.height);
    }
    cairo_surface_flush(ground_.get());
    scratch_ = NewSurface(pixels_.width, pixels_.height);
    scratchCr_ = YUp(scratch_.get(), pixels_.height);
    cairo_scale(scratchCr_.get(), kScale, kScale);
  }

  // A control key's ground, icon or title drawn once into pixels of its own.
  void AddPart(const uikit::UIView& button, const uikit::UIView& part) {
    const CGRect bounds = part.bounds();
    const double height = std::ceil(bounds.size.height * kScale);
    Surface pixels = NewSurface(bounds.size.width * kScale, height);
    Cairo cr = ViewSpace(pixels.get(), height);
    if (const auto* view = dynamic_cast<const uikit::UIImageView*>(&part)) {
      if (!view->image()) return;
      cairo_surface_t* s = view->image()->CGImage()->surface();
      PaintUpright(cr.get(), bounds, s, cairo_image_surface_get_width(s),
                   cairo_image_surface_get_height(s));
    } else if (const auto* label = dynamic_cast<const uikit::UILabel*>(&part)) {
      if (!label->text() || label->text()->empty()) return;
      const uikit::UIFont font = label->font();
      const auto colour = label->textColor().CGColor();
      PangoLayout* measured =
          NewLayout(measuring_, *label->text(), font.fontName(), font.pointSize(), colour);
      const uikit::CGSize box = BoxOf(measured);
      g_object_unref(measured);
      const double x = (bounds.size.width - box.width) / 2;
      const double y = (bounds.size.height - box.height) / 2;
      cairo_translate(cr.get(), x, y + box.height);
      cairo_scale(cr.get(), 1, -1);
      cairo_translate(cr.get(), 0, box.height);
      cairo_scale(cr.get(), 1, -1);
      PangoContext* pango = NewPangoContext(cr.get());
      PangoLayout* layout =
          NewLayout(pango, *label->text(), font.fontName(), font.pointSize(), colour);
      cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
      cairo_move_to(cr.get(), 0, BaselineOf(layout));
      pango_cairo_show_layout_line(cr.get(), pango_layout_get_line_readonly(layout, 0));
      g_object_unref(layout);
      g_object_unref(pango);
    } else {
      return;
    }
    cairo_surface_flush(pixels.get());
    parts_.push_back(Part{button.frame().origin, part.frame(), std::move(pixels)});
  }

  uikit::CGSize size_;
  Surface surface_;
  Cairo cr_;
  Surface ground_;
  uikit::CGSize pixels_{};  // the ground's
  Surface scratch_;
  Cairo scratchCr_;
  PangoContext* letterPango_ = nullptr;
  PangoContext* measuring_ = nullptr;
  std::vector<Letter> letters_;
  std::vector<Part> parts_;
};

// The number of pixels that differ between two ARGB pictures of one size.
long Differing(cairo_surface_t* a, cairo_surface_t* b) {
  const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
  if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b)) {
    return static_cast<long>(width) * height;
  }
  long differing = 0;
  for (int y = 0; y < height; ++y) {
    const auto* rowA = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) +
                                                         y * cairo_image_surface_get_stride(a));
    const auto* rowB = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) +
                                                         y * cairo_image_surface_get_stride(b));
    for (int x = 0; x < width; ++x) differing += rowA[x] != rowB[x];
  }
  return differing;
}

// A copy of a picture, to compare later draws with.
std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> Copy(cairo_surface_t* picture) {
  cairo_surface_t* copy =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(picture),
                                 cairo_image_surface_get_height(picture));
  cairo_t* cr = cairo_create(copy);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(copy);
  return {copy, cairo_surface_destroy};
}

void Save(cairo_surface_t* picture, const char* name) {
  const std::string path = std::string(BENCH_OUTPUT_DIR "/") + name;
  if (cairo_surface_write_to_png(picture, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "tastra_keyboard_bench: cannot write %s\n", path.c_str());
  }
}

void Container() {
  uikit::UIGraphicsBeginImageContextWithOptions(uikit::CGSizeMake(1, 1), false, 0);
  const auto keyboard =
      tastra::SKeyboardView::initWithFrame(uikit::CGRectMake(0, 0, kWidth, kKeyboard));
  uikit::UIGraphicsEndImageContext();
}

}  // namespace

int main(int argc, char** argv) {
  const sandbox::CommandLine commandLine(
      "tastra_keyboard_bench",
      "Usage: tastra_keyboard_bench [all|letter|reference|container] [ITERATIONS]\n"
      "Times a draw pass of the letter pad beside a small Cairo/Pango program that draws\n"
      "the same picture, and the making of the keyboard container; saves both pictures\n"
      "beside the program. With a part named, runs only that part ITERATIONS times\n"
      "(default 200), for an instruction counter.\n"
      "  --help  this text\n");
  std::vector<std::string> operands;
  if (const auto end = commandLine.Read(argc, argv, {}, &operands)) return *end;
  if (operands.size() > 2) return commandLine.Wrong("unexpected argument " + operands[2]);
  const std::string only = !operands.empty() && operands[0] != "all" ? operands[0] : "";
  if (!only.empty() && only != "letter" && only != "reference" && only != "container") {
    return commandLine.Wrong("unknown part " + only);
  }
  int iterations = 200;
  if (operands.size() > 1 && !commandLine.Number("ITERATIONS", operands[1], 1,
                                                 std::numeric_limits<int>::max(), &iterations)) {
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
  // The two pictures, compared and saved for people to look at.
  letters.Draw();
  reference.Draw();
  const auto first = Copy(letters.Picture());
  const long pixels = static_cast<long>(cairo_image_surface_get_width(first.get())) *
                      cairo_image_surface_get_height(first.get());
  const long apart = Differing(first.get(), reference.Picture());
  Save(first.get(), "keyboard_bench_letter_pad.png");
  Save(reference.Picture(), "keyboard_bench_reference.png");

  const double pad = Time(iterations, [&] { letters.Draw(); });
  const double kept = Time(iterations, [&] { reference.Draw(); });
  const long drifted = Differing(first.get(), letters.Picture());
  Container();
  const double container = Time(std::max(1, iterations / 10), Container);
  std::printf("letter pad draw:      %9.1f us\n", pad);
  std::printf("reference draw:       %9.1f us\n", kept);
  std::printf("ratio:                %9.2f   (goal <= 3)\n", pad / kept);
  std::printf("pixels apart:         %9ld of %ld (%.2f%%, goal <= 1%%)\n", apart, pixels,
              100.0 * apart / pixels);
  std::printf("after the timed draws:%9ld pixels differ from the first draw\n", drifted);
  std::printf("container with pads:  %9.1f us\n", container);
  return 0;
}
