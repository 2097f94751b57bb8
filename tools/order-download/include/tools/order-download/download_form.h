// The download dialog's values and what it decides with them, apart from its
// widgets: the checks of the dates, the data directory and the
// configuration file that remembers it.
#ifndef TOOLS_ORDER_DOWNLOAD_DOWNLOAD_FORM_H_
#define TOOLS_ORDER_DOWNLOAD_DOWNLOAD_FORM_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/identity.h"
#include "tools/order-download/message_box.h"

namespace halvet {

// The configuration file, in the current directory of the process.
constexpr char kConfigFile[] = "./SysConfig.txt";
// Bytes of the configuration file read at most: its first non-empty line must
// end within them.
constexpr size_t kMaxConfigBytes = 64 * 1024;

// What a download fetches; the index of the dialog's checked radio button.
enum DownloadKind {
  kNoKind = -1,
  kSettledByTradeDate = 0,
  kSettledBySettleDate = 1,
  kUnsettled = 2,
  kRefunds = 3,
};

// The data directory until one is chosen: the user's home directory.
std::string DefaultDataRoot();

// text without white space at either end.
std::string TrimSpace(std::string_view text);

// Texts are UTF-8, as the dialog holds them; paths as the file system has them.
class DownloadForm {
 public:
  // Runs the checks of the chosen kind; on false m_strError says what is wrong.
  bool ValidateInput();

  // Reads the data directory from the configuration file's first non-empty
  // line, up to a NUL in it; without a usable one (no regular file,
  // unreadable, or no line end within kMaxConfigBytes) it is
  // DefaultDataRoot(). Keeps whose rights the file was read with.
  void LoadConfig();

  // Whose rights the data directory dir is walked with (files::Place): those
  // the configuration was read with where dir is the directory it named, so
  // that a path a user's file names is walked as that user, by root too;
  // null, the thread's own, for a directory the dialog was given.
  const files::Identity* DataRootRights(const std::string& dir) const;

  // Takes dir (trimmed) as m_strDataRoot, once CheckDataDirectory passed it.
  void TakeDataRoot(const std::string& dir);

  // Makes sure that dir (trimmed) exists, offering to create it through
  // showBox, and writes it to the configuration file when it differs from
  // m_strDataRoot: a new file replaces a regular one (through its links,
  // keeping its mode), anything else is not written. A name holding a control
  // character (0x00 to 0x1f, 0x7f) is refused before anything is made or
  // written. False, after a box that says why, when it cannot.
  bool CheckDataDirectory(const std::string& dir, const ShowBox& showBox) const;

  std::string m_strError;
  std::string m_strSettleDate;
  std::string m_strBeginDate;
  std::string m_strEndDate;
  int m_nKind = kNoKind;
  std::string m_strRefundBegin;
  std::string m_strRefundEnd;
  bool m_bKeepSerial = false;
  std::string m_strDataRoot;
  // Whose rights the configuration naming m_strDataRoot was read with; none
  // for the thread's own or a directory not read from it.
  std::optional<files::Identity> m_dataRootReader;
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_DOWNLOAD_FORM_H_
