/*
 * Tells digit strings and calendar dates from other text; the date check makes sure of eight
 * digits before Number reads them, as Number tests nothing itself.
 */
#include "input_checks.h"

namespace halvet {

namespace {

int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

bool IsAllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool IsValidDate(std::string_view text) {
  if (text.size() != 8 || !IsAllDigits(text)) return false;
  const int year = Number(text.substr(0, 4));
  const int month = Number(text.substr(4, 2));
  const int day = Number(text.substr(6, 2));
  // The month must lie in 1 to 12 before it indexes kDays below.
  if (year < 1970 || year > 2038 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 divides by 400 and is a leap year; 2001 is not, so 20010229 fails.
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  const int length = month == 2 && leap ? 29 : kDays[month - 1];
  return day <= length;
}

}  // namespace halvet
