// The widget of a web page, for Qt programs that place it in a window of
// their own. Qt types appear here only.
#ifndef PLATFORM_WEBENGINE_WEB_PAGE_QT_H_
#define PLATFORM_WEBENGINE_WEB_PAGE_QT_H_

#include <QWidget>

#include "platform/webengine/web_page.h"

namespace webengine {

// The page's view. A program may give it a parent of its own; the page then
// still deletes it when the page goes first, and copes when the parent has
// deleted it already.
QWidget* WidgetOf(WebPage& page);

}  // namespace webengine

#endif  // PLATFORM_WEBENGINE_WEB_PAGE_QT_H_
