// Draws the key images a host app of the keyboard supplies, one PNG per
// name and scale ("name.png", "name@2x.png", "name@3x.png"), into the folder
// given as the only argument. Simple pictures of our own: flat rounded key
// grounds with a darker lower edge, the press bubbles, icons and the
// keyboard's background.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

struct Colour {
  double r, g, b;
};

Colour Rgb(int r, int g, int b) { return Colour{r / 255.0, g / 255.0, b / 255.0}; }

// The palette.
const Colour kKey = Rgb(70, 86, 107);
// The pressed grounds stay dark enough for the digit keys' light captions
// (217, 229, 221) to read at a contrast of 4.5:1 or more.
const Colour kKeyPressed = Rgb(82, 100, 124);
const Colour kLastRow = Rgb(54, 65, 79);
const Colour kLastRowPressed = Rgb(76, 92, 114);
const Colour kBlue = Rgb(47, 111, 181);
const Colour kShadow = Rgb(28, 34, 43);
const Colour kBackground = Rgb(30, 38, 48);
const Colour kLine = Rgb(59, 71, 87);
const Colour kWhite = Rgb(255, 255, 255);
const Colour kHighlight = Rgb(255, 214, 92);
const Colour kBubble = Rgb(245, 247, 250);
const Colour kBubbleEdge = Rgb(150, 160, 172);

void Set(cairo_t* cr, const Colour& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A key ground `w` by `h` points with transparent margins, so that keys
// laid side by side show gaps (`side` left and right, `top` and `bottom`),
// and a darker lower edge `edge` points high.
std::function<void(cairo_t*)> Key(double w, double h, Colour ground, double side, double top,
                                  double bottom, double edge) {
  return [=](cairo_t* cr) {
    RoundedRect(cr, side, top, w - 2 * side, h - top - bottom, 5);
    Set(cr, kShadow);
    cairo_fill(cr);
    RoundedRect(cr, side, top, w - 2 * side, h - top - bottom - edge, 5);
    Set(cr, ground);
    cairo_fill(cr);
  };
}

// A drawn letter or symbol key: a half-point margin all round.
std::function<void(cairo_t*)> Key(double w, double h, Colour ground) {
  return Key(w, h, ground, 0.5, 0.5, 0.5, 2);
}

// A digit key, 54 points high: its ground reaches down to a one-point lower
// edge at the row's foot, so that the caption band under the digit (40 to
// 52 points) lies on the ground; the gap between rows is above the key.
std::function<void(cairo_t*)> DigitKey(double w, Colour ground) {
  return Key(w, 54, ground, 2.5, 2, 0, 1);
}

// The backspace arrow: a pentagon pointing left with an x in it.
std::function<void(cairo_t*)> Backspace(Colour colour) {
  return [=](cairo_t* cr) {
    cairo_move_to(cr, 1, 10);
    cairo_line_to(cr, 8, 2);
    cairo_line_to(cr, 25, 2);
    cairo_line_to(cr, 25, 18);
    cairo_line_to(cr, 8, 18);
    cairo_close_path(cr);
    Set(cr, colour);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 12, 6);
    cairo_line_to(cr, 20, 14);
    cairo_move_to(cr, 20, 6);
    cairo_line_to(cr, 12, 14);
    cairo_stroke(cr);
  };
}

// The shift arrow pointing up.
std::function<void(cairo_t*)> Shift(Colour colour) {
  return [=](cairo_t* cr) {
    cairo_move_to(cr, 11, 2);
    cairo_line_to(cr, 20, 11);
    cairo_line_to(cr, 15, 11);
    cairo_line_to(cr, 15, 19);
    cairo_line_to(cr, 7, 19);
    cairo_line_to(cr, 7, 11);
    cairo_line_to(cr, 2, 11);
    cairo_close_path(cr);
    Set(cr, colour);
    cairo_fill(cr);
  };
}

// The press bubble, 128 x 143: a round head around the caption (which sits
// at 51, 52, 26 x 26) over a stem as wide as the key, centred at `stemX`,
// that ends at the bubble's lower edge.
std::function<void(cairo_t*)> Bubble(double stemX, double stemWidth) {
  return [=](cairo_t* cr) {
    auto outline = [&] {
      RoundedRect(cr, 24, 28, 80, 72, 14);
      RoundedRect(cr, stemX - stemWidth / 2, 80, stemWidth, 61, 8);
    };
    // The edge stroked first and the shape filled over it, so that only the
    // outer half of the edge shows where head and stem meet.
    outline();
    Set(cr, kBubbleEdge);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    outline();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Set(cr, kBubble);
    cairo_fill(cr);
  };
}

std::function<void(cairo_t*)> Fill(Colour colour) {
  return [=](cairo_t* cr) {
    Set(cr, colour);
    cairo_paint(cr);
  };
}

// The strip's emblem: a padlock between two rules.
void Emblem(cairo_t* cr) {
  Set(cr, kLine);
  cairo_rectangle(cr, 0, 9, 44, 2);
  cairo_rectangle(cr, 76, 9, 44, 2);
  cairo_fill(cr);
  Set(cr, Rgb(150, 165, 185));
  cairo_set_line_width(cr, 2);
  cairo_arc(cr, 60, 8, 5, M_PI, 2 * M_PI);
  cairo_stroke(cr);
  cairo_rectangle(cr, 53, 8, 14, 11);
  cairo_fill(cr);
}

bool Write(const std::string& folder, const std::string& name, double w, double h,
           const std::function<void(cairo_t*)>& draw) {
  for (const int scale : {1, 2, 3}) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(w * scale)),
                                   static_cast<int>(std::ceil(h * scale)));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    draw(cr);
    cairo_destroy(cr);
    std::string file = name;
    const size_t dot = file.rfind('.');
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string suffix = scale == 1 ? "" : "@" + std::to_string(scale) + "x";
    const std::string path = folder + "/" + stem + suffix + ".png";
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "make_key_images: %s: %s\n", path.c_str(),
                   cairo_status_to_string(status));
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_key_images FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  struct Image {
    const char* name;
    double w, h;
    std::function<void(cairo_t*)> draw;
  };
  const Image images[] = {
      // The keyboard's background and top strip.
      {"kb_bg1.png", 320, 252, Fill(kBackground)},
      {"kb_bg2", 120, 20, Emblem},
      {"kb_bg_line", 320, 1, Fill(kLine)},
      // Drawn letter and symbol keys.
      {"key_normal", 28, 40, Key(28, 40, kKey)},
      {"key_fat_normal", 38, 40, Key(38, 40, kKey)},
      {"key_fat_pressed", 38, 40, Key(38, 40, kKeyPressed)},
      {"key_fat_bg_blue", 38, 40, Key(38, 40, kBlue)},
      {"key_mood_normal", 76, 40, Key(76, 40, kLastRow)},
      {"key_mood_pressed", 76, 40, Key(76, 40, kLastRowPressed)},
      {"key_space_normal", 156, 40, Key(156, 40, kKey)},
      {"key_space_pressed", 156, 40, Key(156, 40, kKeyPressed)},
      // Digit keys, by column and for the last row.
      {"key_num_column_1", 105, 54, DigitKey(105, kKey)},
      {"key_num_column_1_pressed", 105, 54, DigitKey(105, kKeyPressed)},
      {"key_num_column_2", 111, 54, DigitKey(111, kKey)},
      {"key_num_column_2_pressed", 111, 54, DigitKey(111, kKeyPressed)},
      {"key_num_column_3", 105, 54, DigitKey(105, kKey)},
      {"key_num_column_3_pressed", 105, 54, DigitKey(105, kKeyPressed)},
      {"key_num_column_1_last_row", 105, 54, DigitKey(105, kLastRow)},
      {"key_num_column_1_last_row_pressed", 105, 54, DigitKey(105, kLastRowPressed)},
      {"key_num_column_2_last_row", 111, 54, DigitKey(111, kLastRow)},
      {"key_num_column_2_last_row_pressed", 111, 54, DigitKey(111, kLastRowPressed)},
      {"key_num_column_3_last_row", 105, 54, DigitKey(105, kLastRow)},
      {"key_num_column_3_last_row_pressed", 105, 54, DigitKey(105, kLastRowPressed)},
      // Icons.
      {"key_icon_del", 26, 20, Backspace(kWhite)},
      {"key_backspace_normal", 26, 20, Backspace(kWhite)},
      {"key_backspace_pressed", 26, 20, Backspace(kHighlight)},
      {"key_icon_shift_normal", 22, 21, Shift(kWhite)},
      {"key_icon_shift_highlighted", 22, 21, Shift(kHighlight)},
      // Press bubbles: the stem under the bubble's middle, or a tenth of its
      // width to the right (the bubble of a key at a row's left end) or left.
      {"key_pressed_middle", 128, 143, Bubble(64, 36)},
      {"key_pressed_rightside", 128, 143, Bubble(64 - 12.8, 36)},
      {"key_pressed_leftside", 128, 143, Bubble(64 + 12.8, 36)},
      {"key_pressed_fat_middle", 128, 143, Bubble(64, 50)},
  };
  for (const Image& image : images) {
    if (!Write(folder, image.name, image.w, image.h, image.draw)) return 1;
  }
  return 0;
}
