// The directory dialog: asks where a download's files go; a file or folder
// dropped on it names the folder.
#ifndef TOOLS_ORDER_DOWNLOAD_SELECT_DIR_DLG_H_
#define TOOLS_ORDER_DOWNLOAD_SELECT_DIR_DLG_H_

#include <QString>

#include "tools/common/dialog_template.h"

class QDragEnterEvent;
class QDropEvent;
class QShowEvent;

namespace halvet {

enum { IDD_SELECT_DIR = 132, IDC_DIRECTORY = 1025 };

// The folder a dropped path names: a directory itself, else the folder that
// holds the file.
QString DroppedDirectory(const QString& path);

class CSelectDirDlg : public tools::ResourceDialog {
  Q_OBJECT

 public:
  explicit CSelectDirDlg(QWidget* parent = nullptr);

  void accept() override;

  QString m_strDir;

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void OnDropFiles(const QString& firstPath);
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_SELECT_DIR_DLG_H_
