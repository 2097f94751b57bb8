/*
 * Moves one folder path, m_strDir, between the caller and an edit laid out by a static template.
 * The path set beforehand fills the edit when the dialog is shown, a dropped file or folder
 * replaces both, and accept reads the edit back before closing. Drags and drops both go through
 * FirstLocalPath, so web links and plain text are refused.
 */
#include "select_dir_dlg.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>

#include "tools/order-download/texts.h"

namespace halvet {

namespace {

const tools::DialogTemplate& Template() {
  static const tools::DialogTemplate t = {
      IDD_SELECT_DIR,
      texts::kCaption,
      245,
      71,
      "宋体",
      9,
      false,
      {
          {"IDOK", 1, tools::kDefPushButton, 63, 46, 50, 14, "确  认", tools::kNoStyle, 0},
          {"IDCANCEL", 2, tools::kPushButton, 131, 46, 50, 14, "取  消", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 19, 7, 137, 8, "请指定存放订单数据文件保存的目录：",
           tools::kNoStyle, 0},
          {"IDC_DIRECTORY", IDC_DIRECTORY, tools::kEdit, 20, 21, 206, 14, "", tools::kNoStyle, 0},
      }};
  return t;
}

// The first local path among what is dropped, or none.
QString FirstLocalPath(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return QString();
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return QString();
}

}  // namespace

QString DroppedDirectory(const QString& path) {
  // A path that does not exist is treated as a file, so its last part is cut off. /data/a.csv has
  // its last slash at 5 and gives /data, /a.csv gives /, and a name without a slash comes back
  // whole.
  if (QFileInfo(path).isDir()) return path;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return path;
  // A file at the top keeps the top folder rather than nothing.
  return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

CSelectDirDlg::CSelectDirDlg(QWidget* parent) : ResourceDialog(Template(), parent) {
  // Blocks the download dialog only, not the worker's boxes.
  setWindowModality(Qt::WindowModal);
  setAcceptDrops(true);
  // Files dropped on the edit are the dialog's too.
  Item<QLineEdit>(IDC_DIRECTORY)->setAcceptDrops(false);
  connect(Item<QPushButton>(1), &QPushButton::clicked, this, &CSelectDirDlg::accept);
  connect(Item<QPushButton>(2), &QPushButton::clicked, this, &CSelectDirDlg::reject);
}

void CSelectDirDlg::showEvent(QShowEvent* event) {
  // A spontaneous show comes from the window system, as when a minimized window is restored;
  // filling the edit then would overwrite what the user has typed.
  if (!event->spontaneous()) Item<QLineEdit>(IDC_DIRECTORY)->setText(m_strDir);
  ResourceDialog::showEvent(event);
}

void CSelectDirDlg::accept() {
  m_strDir = Item<QLineEdit>(IDC_DIRECTORY)->text();
  ResourceDialog::accept();
}

void CSelectDirDlg::dragEnterEvent(QDragEnterEvent* event) {
  // Qt sends the drop only to a widget that has accepted the drag.
  if (!FirstLocalPath(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CSelectDirDlg::dropEvent(QDropEvent* event) {
  const QString path = FirstLocalPath(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  OnDropFiles(path);
}

void CSelectDirDlg::OnDropFiles(const QString& firstPath) {
  m_strDir = DroppedDirectory(firstPath);
  Item<QLineEdit>(IDC_DIRECTORY)->setText(m_strDir);
}

}  // namespace halvet
