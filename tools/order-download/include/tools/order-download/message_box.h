// What a message box shows and what its user answered. The logic decides the
// box; the dialogs show it (or a test answers it).
#ifndef TOOLS_ORDER_DOWNLOAD_MESSAGE_BOX_H_
#define TOOLS_ORDER_DOWNLOAD_MESSAGE_BOX_H_

#include <functional>
#include <string>

namespace halvet {

enum class BoxButtons { kOk, kYesNo, kRetryCancel };
enum class BoxIcon { kNone, kStop };
enum class BoxAnswer { kOk, kYes, kNo, kRetry, kCancel };

struct Box {
  std::string text;     // UTF-8; "\r\n" or "\n" break lines
  std::string caption;  // UTF-8
  BoxButtons buttons = BoxButtons::kOk;
  BoxIcon icon = BoxIcon::kNone;
};

// The answer of a box closed without a choice (Esc, the close box, or the
// program closing it): No, Cancel or OK.
BoxAnswer DismissAnswer(BoxButtons buttons);

// Shows a box owned by the caller's window and returns the user's answer.
using ShowBox = std::function<BoxAnswer(const Box&)>;

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_MESSAGE_BOX_H_
