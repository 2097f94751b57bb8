// The signature tester's check, apart from its dialog.
#ifndef TOOLS_SIGNATURE_TESTER_CHECK_NOTICE_H_
#define TOOLS_SIGNATURE_TESTER_CHECK_NOTICE_H_

#include <string>

namespace brevon {

// The key file, named relative to the current directory, which the program
// never changes.
constexpr char kKeyFile[] = "public.key";

// Checks a notification (GBK) against the bank key with the client library
// and returns the text of the message box that reports it: "succeed!", or
// "Failed with message: " and the library's text for the status.
std::string CheckNotice(const std::string& notice);

}  // namespace brevon

#endif  // TOOLS_SIGNATURE_TESTER_CHECK_NOTICE_H_
