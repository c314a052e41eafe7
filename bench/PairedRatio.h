#pragma once
// The ratio of one side against its reference, from pairs measured back to back
// (reference, side, reference, side, ...): machine noise hits both halves of a pair alike,
// so the median of the per-pair ratios holds still where a ratio of two medians wanders.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

class PairedRatio {
public:
  void add(double referenceSeconds, double sideSeconds) {
    if (referenceSeconds > 0) ratios_.push_back(sideSeconds / referenceSeconds);
  }
  size_t pairs() const { return ratios_.size(); }

  // q in [0, 1], linear between the sorted ratios.
  double quantile(double q) const {
    if (ratios_.empty()) return 0;
    std::vector<double> s = ratios_;
    std::sort(s.begin(), s.end());
    const double at = q * double(s.size() - 1);
    const size_t lo = size_t(at);
    const size_t hi = std::min(lo + 1, s.size() - 1);
    return s[lo] + (s[hi] - s[lo]) * (at - double(lo));
  }
  double median() const { return quantile(0.5); }

  // One line with the spread, then the line the scripts read:
  //   ratio NAME: VALUE (goal <= GOAL)
  void print(const std::string& name, double goal) const {
    std::printf("%s: %zu pairs, per-pair ratio min %.3f, quartiles %.3f .. %.3f, max %.3f\n", name.c_str(), pairs(),
                quantile(0), quantile(0.25), quantile(0.75), quantile(1));
    std::printf("ratio %s: %.3f (goal <= %.2f)\n", name.c_str(), median(), goal);
  }

private:
  std::vector<double> ratios_;
};
