// The figure a benchmark prints for several rounds of one measurement.
#ifndef BENCH_SUPPORT_MEDIAN_H_
#define BENCH_SUPPORT_MEDIAN_H_

#include <vector>

namespace bench {

// The middle value of an odd count, the mean of the two middle values of an
// even one. values must not be empty.
double Median(std::vector<double> values);

}  // namespace bench

#endif  // BENCH_SUPPORT_MEDIAN_H_
