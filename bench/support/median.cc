/*
 * Sorts its own by-value copy, so the caller's rounds keep their order; 4, 1, 3, 2 gives (2 + 3) /
 * 2 = 2.5.
 */
#include "bench/support/median.h"

#include <algorithm>

namespace bench {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t half = values.size() / 2;
  return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

}  // namespace bench
