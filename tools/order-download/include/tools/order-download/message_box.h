// The tool's message boxes are the tools' common ones; its logic shows them
// through ShowBox.
#ifndef TOOLS_ORDER_DOWNLOAD_MESSAGE_BOX_H_
#define TOOLS_ORDER_DOWNLOAD_MESSAGE_BOX_H_

#include <functional>

#include "tools/common/message_box.h"

namespace halvet {

using tools::Box;
using tools::BoxAnswer;
using tools::BoxButtons;
using tools::BoxIcon;
using tools::DismissAnswer;

// Shows a box owned by the caller's window and returns the user's answer.
using ShowBox = std::function<BoxAnswer(const Box&)>;

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_MESSAGE_BOX_H_
