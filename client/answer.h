// The grammar of the payment server's answers: a one-character flag, then
// what the flag carries. Every command reads its answer through this.
#ifndef CLIENT_ANSWER_H_
#define CLIENT_ANSWER_H_

#include <string>

namespace melvane {

enum class AnswerFlag {
  kSuccess,       // "Y"
  kRefusal,       // "N"
  kExpired,       // "R": the logon has expired on the server
  kUnrecognised,  // anything else, an empty answer too
};

AnswerFlag FlagOf(const std::string& answer);

// What a "Y" answer carries: the text from its third character on (the flag
// and the character after it are skipped).
std::string Payload(const std::string& answer);
// Payload in place: answer becomes its own payload.
void TakePayload(std::string& answer);

// What an "N" answer carries: the text from its second character without its
// last one.
std::string ServerMessage(const std::string& answer);

}  // namespace melvane

#endif  // CLIENT_ANSWER_H_
