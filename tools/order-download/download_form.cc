#include "tools/order-download/download_form.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "input_checks.h"
#include "tools/order-download/texts.h"

namespace halvet {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Replaces the configuration file with "DataRoot=" and dir, no line end.
bool WriteConfig(const std::string& dir) {
  std::FILE* file = std::fopen(kConfigFile, "wb");
  if (file == nullptr) return false;
  const std::string line = "DataRoot=" + dir;
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

std::string DefaultDataRoot() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return "/";
}

std::string TrimSpace(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

bool DownloadForm::ValidateInput() {
  switch (m_nKind) {
    case kSettledByTradeDate:
      if (!IsValidDate(m_strBeginDate)) {
        m_strError = texts::kBadBeginDate;
        return false;
      }
      if (!IsValidDate(m_strEndDate)) {
        m_strError = texts::kBadEndDate;
        return false;
      }
      return true;
    case kSettledBySettleDate:
      if (!IsValidDate(m_strSettleDate)) {
        m_strError = texts::kBadSettleDate;
        return false;
      }
      return true;
    case kUnsettled:
    case kRefunds:
      // The refund dates go to the library as typed, also when empty.
      return true;
    default:
      m_strError = texts::kChooseKind;
      return false;
  }
}

void DownloadForm::LoadConfig() {
  m_strDataRoot = DefaultDataRoot();
  std::ifstream in(kConfigFile, std::ios::binary);
  if (!in) return;
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string line;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    line = content.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = end + 1;
    if (!line.empty()) break;
  }
  line = TrimSpace(line);
  if (line.empty()) return;
  // The value is all that follows the first "=", so a directory holding "="
  // reads back as written.
  const size_t eq = line.find('=');
  m_strDataRoot = eq == std::string::npos ? line : line.substr(eq + 1);
}

bool DownloadForm::CheckDataDirectory(const std::string& dir, const ShowBox& showBox) const {
  const std::string path = TrimSpace(dir);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    const Box ask{texts::kCreateDirectory, texts::kCaption, BoxButtons::kYesNo, BoxIcon::kNone};
    if (showBox(ask) != BoxAnswer::kYes) return false;
    if (mkdir(path.c_str(), 0777) != 0) {
      showBox({texts::kCreateDirectoryFailed, texts::kCaption, BoxButtons::kOk, BoxIcon::kStop});
      return false;
    }
  }
  if (path != m_strDataRoot && !WriteConfig(path)) {
    showBox({texts::kConfigWriteFailed, texts::kCaption, BoxButtons::kOk, BoxIcon::kStop});
    return false;
  }
  return true;
}

}  // namespace halvet
