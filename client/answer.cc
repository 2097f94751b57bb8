/*
 * Reads the flag from the first character alone and cuts the text at fixed positions, without
 * checking the characters it skips.
 */
#include "answer.h"

namespace melvane {

AnswerFlag FlagOf(const std::string& answer) {
  if (answer.empty()) return AnswerFlag::kUnrecognised;
  switch (answer[0]) {
    case 'Y':
      return AnswerFlag::kSuccess;
    case 'N':
      return AnswerFlag::kRefusal;
    case 'R':
      return AnswerFlag::kExpired;
    default:
      return AnswerFlag::kUnrecognised;
  }
}

std::string Payload(const std::string& answer) {
  return answer.size() > 2 ? answer.substr(2) : std::string();
}

// Needs no length check: erase limits its count, so "Y" becomes empty.
void TakePayload(std::string& answer) { answer.erase(0, 2); }

std::string ServerMessage(const std::string& answer) {
  return answer.size() > 2 ? answer.substr(1, answer.size() - 2) : std::string();
}

}  // namespace melvane
