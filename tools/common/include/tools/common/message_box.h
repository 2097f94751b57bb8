// What a message box shows and what its user answered. The tools' logic
// decides the box; their dialogs show it (or a test answers it).
#ifndef TOOLS_COMMON_MESSAGE_BOX_H_
#define TOOLS_COMMON_MESSAGE_BOX_H_

#include <string>

namespace tools {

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

}  // namespace tools

#endif  // TOOLS_COMMON_MESSAGE_BOX_H_
