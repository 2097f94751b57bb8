/*
 * Maps a box's buttons to its answer on dismissal; a value outside the enumerators also ends as
 * kOk.
 */
#include "tools/common/message_box.h"

namespace tools {

BoxAnswer DismissAnswer(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::kYesNo:
      return BoxAnswer::kNo;
    case BoxButtons::kRetryCancel:
      return BoxAnswer::kCancel;
    case BoxButtons::kOk:
      break;
  }
  return BoxAnswer::kOk;
}

}  // namespace tools
