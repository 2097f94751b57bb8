// The dialogs show their boxes through the tools' common presenter.
#ifndef TOOLS_ORDER_DOWNLOAD_BOX_PRESENTER_H_
#define TOOLS_ORDER_DOWNLOAD_BOX_PRESENTER_H_

#include "tools/common/box_presenter.h"
#include "tools/order-download/message_box.h"

namespace halvet {

using tools::BoxPresenter;
using tools::QtBoxPresenter;

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_BOX_PRESENTER_H_
