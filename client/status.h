// Status codes of the library's operations and their fixed message texts.
#ifndef CLIENT_STATUS_H_
#define CLIENT_STATUS_H_

namespace melvane {

enum Status {
  kSuccess = 0,
  kCommunicationFailed = 1,
  kAlreadyLoggedIn = 2,
  kNotLoggedIn = 3,
  kLoginFailed = 4,
  kLogoutFailed = 5,
  kBadParameters = 6,
  kCannotQueryBill = 7,
  kCannotGetSettled = 8,
  kCannotGetSingle = 9,
  kCannotCountUnsettled = 10,
  kCannotGetUnsettled = 11,
  kCannotSettleOrCancel = 12,
  kNoPublicKeyFile = 13,
  kNotTrusted = 14,
  kCannotGetRefund = 15,
  kCannotRefund = 16,
  kUnknownError = 17,
};

constexpr int kStatusCount = 18;
constexpr int kMessageSlotSize = 64;

// Indexed by status code; each slot zero-terminated and zero-filled.
extern const char ErrorMessages[kStatusCount][kMessageSlotSize];

}  // namespace melvane

#endif  // CLIENT_STATUS_H_
