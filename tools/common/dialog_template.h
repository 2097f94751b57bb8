// Lays a dialog out from its template: a fixed size and control positions in
// dialog units, reckoned from the dialog's font (a quarter of its average
// character width across, an eighth of its height down).
#ifndef TOOLS_COMMON_DIALOG_TEMPLATE_H_
#define TOOLS_COMMON_DIALOG_TEMPLATE_H_

#include <QDialog>
#include <QWidget>

namespace tools {

class DialogTemplate {
 public:
  // Gives the dialog the tools' 9-point Song font and a fixed size of width
  // by height dialog units for its client area.
  DialogTemplate(QDialog* dialog, int width, int height);

  // Places a control at x, y with the size width by height, in dialog units.
  void Place(QWidget* control, int x, int y, int width, int height) const;

 private:
  int X(int units) const;
  int Y(int units) const;

  int baseX_;
  int baseY_;
};

}  // namespace tools

#endif  // TOOLS_COMMON_DIALOG_TEMPLATE_H_
