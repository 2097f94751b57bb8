// The program's icon, drawn at the sizes a window manager asks for.
#ifndef TOOLS_ORDER_DOWNLOAD_APP_ICON_H_
#define TOOLS_ORDER_DOWNLOAD_APP_ICON_H_

#include <QIcon>

namespace halvet {

QIcon AppIcon();

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_APP_ICON_H_
