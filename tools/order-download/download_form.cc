#include "tools/order-download/download_form.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "input_checks.h"
#include "platform/files/files.h"
#include "platform/files/place.h"
#include "tools/order-download/texts.h"

namespace halvet {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// True when text holds a byte of a control character, 0x00 to 0x1f or 0x7f.
// No byte of a longer UTF-8 character is one.
bool HoldsControlCharacter(std::string_view text) {
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

// Replaces the configuration file, where its links lead, with "DataRoot="
// and dir, no line end; in another user's folder with that user's rights.
bool WriteConfig(const std::string& dir) {
  return files::WorkIn(kConfigFile, false, nullptr, [&dir](int folder, const std::string& name) {
    return files::ReplaceFile(folder, name, "DataRoot=" + dir, 0666);
  });
}

// Makes the directory at path, one level, where a link there leads, walked
// with as; in another user's folder with that user's rights, so that it is
// the user's.
bool MakeDirectory(const std::string& path, const files::Identity* as) {
  return files::WorkIn(path, false, as, [](int folder, const std::string& name) {
    return mkdirat(folder, name.c_str(), 0777) == 0;
  });
}

// The first non-empty line of the regular file at path, its line end and a
// carriage return before it dropped, read within kMaxConfigBytes; or an empty
// line for a file without one. False when the file is missing, is no regular
// file (a directory, a FIFO, a device) or cannot be read, or when the line
// does not end within the bound. *reader is whose rights it was read with:
// none for the thread's own.
bool ReadFirstLine(const char* path, std::string* line, std::optional<files::Identity>* reader) {
  // Reached as the writer reaches it, with the rights of the folder's owner,
  // and opened without waiting, so that a FIFO cannot block; fstat then
  // refuses it.
  files::Place place;
  files::UniqueFd file(-1);
  if (!place.Find(path, false, nullptr) || !place.Run([&file](int folder, const std::string& name) {
        file = files::UniqueFd(
            openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        return file.get() >= 0;
      })) {
    return false;
  }
  const int fd = file.get();
  reader->reset();
  if (place.owner() != nullptr) *reader = *place.owner();
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::string text;
  text.resize(kMaxConfigBytes);
  size_t got = 0;
  bool atEnd = false;
  while (got < text.size()) {
    const ssize_t n = read(fd, &text[got], text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      atEnd = true;
      break;
    }
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    // A last line without a line end counts only when the whole file was read.
    if (end == std::string::npos && !atEnd) return false;
    const size_t stop = end == std::string::npos ? text.size() : end;
    std::string_view candidate(text.data() + pos, stop - pos);
    if (!candidate.empty() && candidate.back() == '\r') candidate.remove_suffix(1);
    if (!candidate.empty()) {
      line->assign(candidate);
      return true;
    }
    pos = stop + 1;
  }
  // Only empty lines, and the file ended within the bound.
  if (!atEnd) return false;
  line->clear();
  return true;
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
  m_dataRootReader.reset();
  std::string line;
  std::optional<files::Identity> reader;
  if (!ReadFirstLine(kConfigFile, &line, &reader)) return;
  // The system takes a name only as far as its first NUL, so the line ends
  // there: the directory shown is the one written into.
  line = TrimSpace(std::string_view(line).substr(0, line.find('\0')));
  if (line.empty()) return;
  // The value is all that follows the first "=", so a directory holding "="
  // reads back as written.
  const size_t eq = line.find('=');
  m_strDataRoot = eq == std::string::npos ? line : line.substr(eq + 1);
  m_dataRootReader = std::move(reader);
}

const files::Identity* DownloadForm::DataRootRights(const std::string& dir) const {
  return dir == m_strDataRoot && m_dataRootReader ? &*m_dataRootReader : nullptr;
}

void DownloadForm::TakeDataRoot(const std::string& dir) {
  const std::string path = TrimSpace(dir);
  if (path == m_strDataRoot) return;
  m_strDataRoot = path;
  m_dataRootReader.reset();  // chosen here, not read from the file
}

bool DownloadForm::CheckDataDirectory(const std::string& dir, const ShowBox& showBox) const {
  const std::string path = TrimSpace(dir);
  const Box invalidName{texts::kCreateDirectoryFailed, texts::kCaption, BoxButtons::kOk,
                        BoxIcon::kStop};
  // The configuration keeps the name on one line, which a line break would
  // split and a NUL cut short; no control character belongs in a name typed
  // or pasted here, so none is taken.
  if (HoldsControlCharacter(path)) {
    showBox(invalidName);
    return false;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    const Box ask{texts::kCreateDirectory, texts::kCaption, BoxButtons::kYesNo, BoxIcon::kNone};
    if (showBox(ask) != BoxAnswer::kYes) return false;
    if (!MakeDirectory(path, DataRootRights(path))) {
      showBox(invalidName);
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
