// What the emulator's send button does with a typed URL, apart from the
// dialog: the URL's rules, one GET and the texts for the two fields.
#ifndef TOOLS_NOTIFY_EMULATOR_SEND_NOTIFICATION_H_
#define TOOLS_NOTIFY_EMULATOR_SEND_NOTIFICATION_H_

#include <string>

namespace pellaro {

// The texts for the result and page fields, GBK.
struct SendOutcome {
  std::string result;
  std::string page;
};

// Sends one GET of url (GBK): "http://" or "https://" in any case, a host
// without a port, then "/" and the object as typed. Never throws.
SendOutcome SendNotification(const std::string& url);

}  // namespace pellaro

#endif  // TOOLS_NOTIFY_EMULATOR_SEND_NOTIFICATION_H_
