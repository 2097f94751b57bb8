#include "platform/coretext/framesetter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "utf.h"

namespace coretext {

namespace {

// Settings shared by measuring and drawing: 72 units an inch, so a point is
// a user-space unit, and no hinting or rounding, so a text's size does not
// depend on the scale it is drawn at.
void Configure(PangoContext* context) {
  pango_cairo_context_set_resolution(context, 72);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
}

struct Units {
  int64_t begin;
  int64_t end;
};

// The units a range selects; a length of 0 selects the rest of the text.
Units Select(const std::u16string& text, CFRange range) {
  const auto size = static_cast<int64_t>(text.size());
  const int64_t begin = std::clamp<int64_t>(range.location, 0, size);
  const int64_t end = range.length > 0 ? std::min(size, begin + range.length) : size;
  return Units{begin, end};
}

guint16 Channel(CGFloat v) {
  return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

// A layout of the selected text with its runs, lines broken at `width`
// (none when it is not positive and finite).
PangoLayout* NewLayout(PangoContext* context, const CFAttributedString& string, CFRange range,
                       CGFloat width) {
  const Units units = Select(string.string(), range);
  std::vector<size_t> offsets;
  const std::string utf8 = ToUtf8(
      std::u16string_view(string.string()).substr(units.begin, units.end - units.begin), &offsets);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  const CTFontRef fallback = CTFontCreateWithName(kDefaultFontName, kDefaultFontSize);
  pango_layout_set_font_description(layout, fallback->description());
  if (std::isfinite(width) && width > 0 && width * PANGO_SCALE < G_MAXINT) {
    pango_layout_set_width(layout, static_cast<int>(std::floor(width * PANGO_SCALE)));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }

  // A run's range in bytes of the selected text; false when it misses it.
  auto bytes = [&](CFRange run, guint* start, guint* end) {
    const int64_t b = std::max(run.location, units.begin) - units.begin;
    const int64_t e =
        std::min(run.location + std::max<int64_t>(run.length, 0), units.end) - units.begin;
    if (e <= b) return false;
    *start = static_cast<guint>(offsets[static_cast<size_t>(b)]);
    *end = static_cast<guint>(offsets[static_cast<size_t>(e)]);
    return true;
  };
  PangoAttrList* attributes = pango_attr_list_new();
  for (const auto& run : string.fonts()) {
    guint start, end;
    if (!run.font || !bytes(run.range, &start, &end)) continue;
    PangoAttribute* a = pango_attr_font_desc_new(run.font->description());
    a->start_index = start;
    a->end_index = end;
    pango_attr_list_insert(attributes, a);
  }
  for (const auto& run : string.colors()) {
    guint start, end;
    if (!bytes(run.range, &start, &end)) continue;
    const CGColor& c = run.color;
    PangoAttribute* fg =
        pango_attr_foreground_new(Channel(c.red), Channel(c.green), Channel(c.blue));
    fg->start_index = start;
    fg->end_index = end;
    pango_attr_list_insert(attributes, fg);
    PangoAttribute* alpha = pango_attr_foreground_alpha_new(std::max<guint16>(1, Channel(c.alpha)));
    alpha->start_index = start;
    alpha->end_index = end;
    pango_attr_list_insert(attributes, alpha);
  }
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  return layout;
}

struct Fit {
  int lines = 0;
  CGFloat width = 0;
  CGFloat height = 0;
};

// The lines, from the first, that fit `height` together.
Fit LinesThatFit(PangoLayout* layout, CGFloat height) {
  Fit fit;
  if (pango_layout_get_character_count(layout) == 0) return fit;
  const double limit = height * PANGO_SCALE + 1;  // a unit of slack for rounding
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    if (logical.y + logical.height > limit) break;
    ++fit.lines;
    fit.width = std::max(fit.width, static_cast<CGFloat>(logical.width) / PANGO_SCALE);
    fit.height = static_cast<CGFloat>(logical.y + logical.height) / PANGO_SCALE;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return fit;
}

// A line's start and baseline in its layout, in points.
struct Line {
  double x;
  double baseline;
};

// A text laid out, and what has been read of it.
struct Laid {
  PangoLayout* layout;
  std::vector<std::pair<CGFloat, Fit>> fits;  // by the height asked for
  std::optional<std::vector<Line>> lines;
};

// The layouts made in one Pango context, by everything that decides them
// (the selected text, its runs and the width), so that a text laid out again
// (a key's title on every draw pass) is shaped and measured once. The
// context does not change once its first layout is made.
class Layouts {
 public:
  explicit Layouts(PangoContext* context) : context_(context) {}
  ~Layouts() {
    Clear();
    g_object_unref(context_);
  }
  Layouts(const Layouts&) = delete;
  Layouts& operator=(const Layouts&) = delete;

  PangoContext* context() const { return context_; }

  // The layout of the text; valid until the next call.
  Laid& Get(const CFAttributedString& string, CFRange range, CGFloat width) {
    std::string key = Key(string, range, width);
    const auto found = laid_.find(key);
    if (found != laid_.end()) return found->second;
    // The texts of a keyboard's keys and labels are a few hundred at most;
    // a larger set is started afresh rather than grown without bound.
    if (laid_.size() >= kKept) Clear();
    Laid laid{NewLayout(context_, string, range, width), {}, std::nullopt};
    return laid_.emplace(std::move(key), std::move(laid)).first->second;
  }

  // The lines of the layout that fit `height`.
  static Fit FitOf(Laid* laid, CGFloat height) {
    for (const auto& [asked, fit] : laid->fits) {
      if (asked == height) return fit;
    }
    const Fit fit = LinesThatFit(laid->layout, height);
    if (laid->fits.size() < kKeptFits) laid->fits.emplace_back(height, fit);
    return fit;
  }

  // Where each line of the layout starts.
  static const std::vector<Line>& LinesOf(Laid* laid) {
    if (laid->lines) return *laid->lines;
    laid->lines.emplace();
    PangoLayoutIter* iter = pango_layout_get_iter(laid->layout);
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      laid->lines->push_back(
          Line{static_cast<double>(logical.x) / PANGO_SCALE,
               static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return *laid->lines;
  }

 private:
  static constexpr size_t kKept = 512;
  static constexpr size_t kKeptFits = 4;

  template <class T>
  static void Append(std::string* key, const T& value) {
    key->append(reinterpret_cast<const char*>(&value), sizeof value);
  }

  static std::string Key(const CFAttributedString& string, CFRange range, CGFloat width) {
    const Units units = Select(string.string(), range);
    std::string key;
    Append(&key, units.begin);
    Append(&key, units.end);
    Append(&key, width);
    for (const auto& run : string.fonts()) {
      Append(&key, run.range);
      const bool font = run.font != nullptr;
      Append(&key, font);
      if (!font) continue;
      Append(&key, run.font->size());
      Append(&key, run.font->name().size());
      key.append(reinterpret_cast<const char*>(run.font->name().data()),
                 run.font->name().size() * sizeof(char16_t));
    }
    key.push_back('|');
    for (const auto& run : string.colors()) {
      Append(&key, run.range);
      Append(&key, run.color);
    }
    key.push_back('|');
    key.append(reinterpret_cast<const char*>(string.string().data()),
               string.string().size() * sizeof(char16_t));
    return key;
  }

  void Clear() {
    for (auto& entry : laid_) g_object_unref(entry.second.layout);
    laid_.clear();
  }

  PangoContext* context_;
  std::unordered_map<std::string, Laid> laid_;
};

PangoContext* NewContext() {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  Configure(context);
  return context;
}

// The measuring layouts of this thread.
Layouts& Measuring() {
  thread_local Layouts layouts(NewContext());
  return layouts;
}

// The drawing layouts of this thread for `cr`: one context for each
// transformation (but for its offset) and kind of surface texts are drawn
// with, so that its layouts stay laid out while texts are drawn the same
// way. A handful are in use; a larger set is started afresh.
Layouts& Drawing(cairo_t* cr) {
  constexpr size_t kKeptContexts = 8;
  struct Way {
    double xx, yx, xy, yy;
    cairo_surface_type_t surface;
    bool operator<(const Way& o) const {
      return std::tie(xx, yx, xy, yy, surface) < std::tie(o.xx, o.yx, o.xy, o.yy, o.surface);
    }
  };
  thread_local std::map<Way, std::unique_ptr<Layouts>> ways;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const Way way{m.xx, m.yx, m.xy, m.yy, cairo_surface_get_type(cairo_get_target(cr))};
  // Cairo keeps its matrices finite and invertible.
  const auto found = ways.find(way);
  if (found != ways.end()) return *found->second;
  if (ways.size() >= kKeptContexts) ways.clear();
  auto layouts = std::make_unique<Layouts>(NewContext());
  pango_cairo_update_context(cr, layouts->context());
  return *ways.emplace(way, std::move(layouts)).first->second;
}

}  // namespace

CTFramesetterRef CTFramesetterCreateWithAttributedString(const CFAttributedString& string) {
  return std::make_shared<const CTFramesetter>(string);
}

CTFrameRef CTFramesetterCreateFrame(const CTFramesetterRef& framesetter, CFRange stringRange,
                                    const CGPathRef& path) {
  if (!framesetter || !path) return nullptr;
  Laid& laid = Measuring().Get(framesetter->string(), stringRange, path->rect.size.width);
  const Fit fit = Layouts::FitOf(&laid, path->rect.size.height);
  return std::make_shared<const CTFrame>(framesetter, stringRange, path->rect, fit.lines);
}

void CTFrameDraw(const CTFrameRef& frame, CGContext* context) {
  if (!frame || !context || frame->lineCount() == 0) return;
  cairo_t* cr = context->cairo();
  cairo_save(cr);
  // The frame's lines run down from its top edge in a y-up user space.
  const CGRect rect = frame->rect();
  cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
  cairo_scale(cr, 1, -1);
  cairo_set_source_rgba(cr, 0, 0, 0, context->state().alpha);

  Laid& laid = Drawing(cr).Get(frame->framesetter()->string(), frame->range(), rect.size.width);
  const std::vector<Line>& lines = Layouts::LinesOf(&laid);
  const int count = std::min(frame->lineCount(), static_cast<int>(lines.size()));
  for (int i = 0; i < count; ++i) {
    cairo_move_to(cr, lines[static_cast<size_t>(i)].x, lines[static_cast<size_t>(i)].baseline);
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(laid.layout, i));
  }
  cairo_restore(cr);
}

CGSize CTFramesetterSuggestFrameSizeWithConstraints(const CTFramesetterRef& framesetter,
                                                    CFRange stringRange, CGSize constraints) {
  if (!framesetter) return CGSize{};
  Laid& laid = Measuring().Get(framesetter->string(), stringRange, constraints.width);
  const Fit fit = Layouts::FitOf(&laid, constraints.height);
  return CGSize{fit.width, fit.height};
}

}  // namespace coretext
