// Commands about one order: the single-order query, and settling, partly
// settling or cancelling an order.
#include <cstring>
#include <string>

#include "client/agent.h"
#include "client/answer.h"
#include "client/inet_session.h"
#include "client/result_buffer.h"
#include "client/status.h"
#include "client/texts.h"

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
  const std::string body = "Version=1&CoNo=" + (special ? std::string("Full") : CoNo) +
                           "&Date=" + date + "&BillNo=" + billNo + "&" + SessionParams();
  CInetSession session(proxy, port, useHttps);
  std::string answer;
  if (!Post(session, "DirectQuerySingleOrder", body, answer)) {
    lastError = answer;
    return kCannotGetSingle;
  }
  switch (FlagOf(answer)) {
    case AnswerFlag::kSuccess:
      *out = NewResultBuffer(Payload(answer));
      return kSuccess;
    case AnswerFlag::kRefusal:
      lastError = ServerMessage(answer);
      return kCannotGetSingle;
    case AnswerFlag::kExpired:
      // This query never logs on again by itself; the caller has to.
      loggedIn = 0;
      lastError = texts::kNotLoggedInWhileSingleOrder;
      return kCannotGetSingle;
    case AnswerFlag::kUnrecognised:
      break;
  }
  lastError = texts::kUnrecognisedFlag;
  return kCannotGetSingle;
}

int CAgent::SettleOrCancel(const char* coNo, const char* billNo, const char* refNo,
                           const char* partAmount, const char* mode) {
  const bool part = std::strcmp(mode, "P") == 0;
  int logons = 0;
  // Each pass is the whole operation; an expired logon that could be renewed
  // starts it again with the new client and serial numbers.
  for (;;) {
    lastError.clear();
    if (!loggedIn) return kNotLoggedIn;
    if (coNo == nullptr || billNo == nullptr || refNo == nullptr) return kBadParameters;
    std::string body = std::string("CoNo=") + coNo + "&BillNo=" + billNo + "&RefNo=" + refNo;
    if (part) {
      if (partAmount == nullptr || LeadingNumberIsZero(partAmount)) return kBadParameters;
      body += std::string("&PartAmount=") + partAmount;
    } else {
      body += std::string("&Validate=") + mode;
    }
    body += "&" + SessionParams();

    CInetSession session(proxy, port, useHttps);
    std::string answer;
    if (!Post(session, part ? "DirectSettlePartOrder" : "DirectSettleOrder", body, answer)) {
      lastError = answer;
      return kCannotSettleOrCancel;
    }
    switch (FlagOf(answer)) {
      case AnswerFlag::kSuccess:
        return kSuccess;
      case AnswerFlag::kRefusal:
        lastError = ServerMessage(answer);
        return kCannotSettleOrCancel;
      case AnswerFlag::kExpired:
        if (!AutoLogon(logons)) {
          lastError = texts::kWhileSettleOrCancel;
          return kLoginFailed;
        }
        continue;
      case AnswerFlag::kUnrecognised:
        lastError = texts::kUnrecognisedFlag;
        return kCannotSettleOrCancel;
    }
  }
}

}  // namespace melvane
