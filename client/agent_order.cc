// Commands about one order: the single-order query, and settling, partly
// settling or cancelling an order.
#include <cstring>
#include <string>

#include "agent.h"
#include "result_buffer.h"
#include "status.h"
#include "texts.h"

namespace melvane {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// True when the text's leading decimal number is zero or the text starts with
// none: "0", "-0.00", "", "abc". Read by hand so that neither the caller's
// locale nor hexadecimal or "inf" forms change what an amount means.
bool LeadingNumberIsZero(const char* text) {
  while (IsBlank(*text)) ++text;
  if (*text == '+' || *text == '-') ++text;
  bool seenPoint = false;
  for (; *text != '\0'; ++text) {
    if (*text == '.' && !seenPoint) {
      seenPoint = true;
    } else if (*text >= '1' && *text <= '9') {
      return false;
    } else if (*text != '0') {
      break;
    }
  }
  return true;
}

}  // namespace

int CAgent::QuerySingleOrder(const char* date, const char* billNo, char** out, int special) {
  lastError.clear();
  if (!loggedIn) return kNotLoggedIn;
  if (date == nullptr || billNo == nullptr || out == nullptr) return kBadParameters;
  const std::string body = "Version=1&CoNo=" + (special ? std::string("Full") : CoNo) +
                           "&Date=" + date + "&BillNo=" + billNo + "&" + SessionParams();
  // "R" logs the agent off without a new logon.
  std::string answer;
  const int status = Exchange(
      {"DirectQuerySingleOrder", kCannotGetSingle, OnExpired::kLogOff,
       texts::kNotLoggedInWhileSingleOrder, true},
      [&body] { return body; }, answer, lastError);
  if (status != kSuccess) return status;
  *out = NewResultBuffer(answer);
  return kSuccess;
}

int CAgent::SettleOrCancel(const char* coNo, const char* billNo, const char* refNo,
                           const char* partAmount, const char* mode) {
  lastError.clear();
  if (!loggedIn) return kNotLoggedIn;
  if (coNo == nullptr || billNo == nullptr || refNo == nullptr) return kBadParameters;
  const bool part = std::strcmp(mode, "P") == 0;
  if (part && (partAmount == nullptr || LeadingNumberIsZero(partAmount))) return kBadParameters;
  const std::string order =
      std::string("CoNo=") + coNo + "&BillNo=" + billNo + "&RefNo=" + refNo +
      (part ? std::string("&PartAmount=") + partAmount : std::string("&Validate=") + mode);
  // After a renewed logon the command goes again with the new numbers.
  std::string answer;
  return Exchange(
      {part ? "DirectSettlePartOrder" : "DirectSettleOrder", kCannotSettleOrCancel,
       OnExpired::kLogOnAgain, texts::kWhileSettleOrCancel, true},
      [&] { return order + "&" + SessionParams(); }, answer, lastError);
}

}  // namespace melvane
