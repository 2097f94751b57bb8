/*
 * Stands in for real message boxes: records each box shown and answers it from a callback, or by
 * dismissal if none is set. Open delivers through the event loop, or on ReleaseHeld when holdOpen
 * is set.
 */
#include "tools/order-download/testing/scripted_boxes.h"

#include <QApplication>
#include <QTimer>

namespace halvet {

BoxAnswer ScriptedBoxes::Answer(const Box& box) const {
  return answer ? answer(box) : DismissAnswer(box.buttons);
}

BoxAnswer ScriptedBoxes::Exec(QWidget*, const Box& box) {
  shown.push_back({box, true});
  return Answer(box);
}

std::function<void()> ScriptedBoxes::Open(const Box& box, std::function<void(BoxAnswer)> done) {
  shown.push_back({box, false});
  auto alive = std::make_shared<bool>(true);
  // Fixed now, even if the box is held and released later.
  const BoxAnswer a = Answer(box);
  if (holdOpen) {
    held_.push_back({alive, done, a});
  } else {
    QTimer::singleShot(0, qApp, [alive, done, a] {
      if (*alive) done(a);
    });
  }
  return [alive] { *alive = false; };
}

std::vector<std::string> ScriptedBoxes::Texts() const {
  std::vector<std::string> texts;
  for (const ShownBox& s : shown) texts.push_back(s.box.text);
  return texts;
}

void ScriptedBoxes::ReleaseHeld() {
  // Swapped out first, so a done that opens another held box cannot disturb this loop.
  std::vector<Held> held;
  held.swap(held_);
  for (Held& h : held) {
    if (*h.alive) h.done(h.answer);
  }
}

}  // namespace halvet
