// Dialogs built from templates like the resources they were designed as:
// caption, size and controls in dialog units, one font, controls in tab
// order. Dialog units become pixels through the dialog font's metrics (a
// quarter of its average character width across, an eighth of its height
// down), so a dialog keeps its proportions whatever font it gets.
#ifndef TOOLS_COMMON_DIALOG_TEMPLATE_H_
#define TOOLS_COMMON_DIALOG_TEMPLATE_H_

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <initializer_list>
#include <map>
#include <vector>

namespace tools {

// Control kinds and styles are plain enumerators of this namespace, so a
// template row names them as tools::kEdit, tools::kNumber.
enum ControlKind {
  kEdit,
  kStatic,
  kGroupBox,
  kPushButton,
  kDefPushButton,
  kRadioButton,
  kCheckBox,
  kIcon,
};

// Control styles, or-ed.
enum ControlStyle : unsigned {
  kNoStyle = 0,
  kNumber = 1u << 0,     // one-line edit: digits only
  kPassword = 1u << 1,   // one-line edit: shows no characters
  kCentre = 1u << 2,     // static: centred
  kVCentre = 1u << 3,    // static: centred vertically
  kMultiline = 1u << 4,  // edit: several lines, wrapped at its width unless kHScroll
  kReadOnly = 1u << 5,   // edit: shown, not typed into
  kVScroll = 1u << 6,    // multi-line edit: a vertical scroll bar
  kHScroll = 1u << 7,    // multi-line edit: a horizontal scroll bar, lines not wrapped
};

struct ControlTemplate {
  const char* name;  // object name, the resource's symbol
  int id;            // resource ID, or -1 for none
  ControlKind kind;
  int x, y, cx, cy;  // dialog units
  const char* text;  // UTF-8; "\r\n" breaks a line
  unsigned style;
  int limit;  // one-line edits: most characters, 0 for none
};

struct DialogTemplate {
  int id;
  const char* caption;
  int cx, cy;  // dialog units
  const char* face;
  int points;
  bool minimizeBox;
  std::vector<ControlTemplate> controls;
};

// The dialog font: the template's face with the CJK fonts after it, so the
// Chinese texts render where the face is missing.
QFont DialogFont(const char* face, int points);

// Horizontal and vertical dialog base units of font, in pixels.
QSize DialogBaseUnits(const QFont& font);

// A rectangle in dialog units in pixels under base.
QRect DialogUnitsToPixels(const QRect& dlu, const QSize& base);

// A dialog with the controls of its template, fixed in size.
class ResourceDialog : public QDialog {
  Q_OBJECT

 public:
  ResourceDialog(const DialogTemplate& t, QWidget* parent);

  // The control with the resource ID, or the one with the object name.
  QWidget* Control(int id) const;
  QWidget* Control(const char* name) const;
  template <typename T>
  T* Item(int id) const {
    return qobject_cast<T*>(Control(id));
  }

  // Controls in template order.
  const std::vector<QWidget*>& Controls() const { return controls_; }
  QSize BaseUnits() const { return base_; }

 private:
  QSize base_;
  std::vector<QWidget*> controls_;
  std::map<int, QWidget*> byId_;
};

}  // namespace tools

#endif  // TOOLS_COMMON_DIALOG_TEMPLATE_H_
