// The signature tester's texts, ASCII and so the same in GBK and in UTF-8.
#ifndef TOOLS_SIGNATURE_TESTER_TEXTS_H_
#define TOOLS_SIGNATURE_TESTER_TEXTS_H_

namespace brevon {
namespace texts {

// The program's title, carried by its dialog and message boxes.
constexpr char kTitle[] = "Brevon";

// The message boxes of a check.
constexpr char kSucceed[] = "succeed!";
constexpr char kFailed[] = "Failed with message: ";

}  // namespace texts
}  // namespace brevon

#endif  // TOOLS_SIGNATURE_TESTER_TEXTS_H_
