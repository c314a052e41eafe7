// The dialect adapter's time must grow linearly with the statement's length. Reference:
// adapting a statement of 2000 lines (265 KB) 8 times; measured: adapting one statement 8
// times as long, the same number of bytes in all. Both are past the processor's caches, so
// the ratio shows the algorithm, not the cache. The sides alternate; the median of the
// per-pair ratios is printed with its spread. Linear time gives about 1, quadratic about 8.
// Freed memory stays with the process (mallopt): otherwise every large run pays the kernel
// again for fresh pages, which measures the machine's memory, not the adapter.
#include "DialectAdapter.h"

#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <ctime>
#include <cstdio>
#include <vector>

using tarvo::DialectAdapter;

namespace {

constexpr int kFactor = 8;
constexpr int kSmallLines = 2000;
constexpr int kPairs = 7;

// Every rule has work to do: binds with distinct names, package routines, SYSDATE, a
// derived table, ROWNUM on a sub-select, literals and comments.
QString statementOf(int chunks) {
  QString text = QStringLiteral("select 1 x from dual\n");
  for (int i = 0; i < chunks; ++i)
    text += QStringLiteral(
                "union all select a, :p%1, sysdate, tarvo.pkg.fn, 'it''s' /* c */ from (select b from t "
                "where rownum = 1) where c = :p%1 -- row %1\n")
                .arg(i);
  return text;
}

// CPU time of this thread: the machine's other work does not count.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

double secondsToAdapt(const QString& text, int times) {
  const DialectAdapter adapter;
  const double start = cpuSeconds();
  for (int i = 0; i < times; ++i)
    if (adapter.adapt(text).statements.empty()) std::abort();
  return cpuSeconds() - start;
}

}

int main() {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  const QString small = statementOf(kSmallLines);
  const QString large = statementOf(kSmallLines * kFactor);
  std::printf("statements: %lld and %lld characters\n", (long long)small.size(), (long long)large.size());
  secondsToAdapt(large, 1);  // warm-up: the memory both sides use is the process's now
  std::vector<double> ratios;
  for (int pair = 0; pair < kPairs; ++pair) {
    const double reference = secondsToAdapt(small, kFactor);
    const double measured = secondsToAdapt(large, 1);
    ratios.push_back(measured / reference);
    std::printf("pair %d: %d x small %.3f s, 1 x large %.3f s (CPU)\n", pair + 1, kFactor, reference, measured);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("ratio adapter_scaling: %.2f (goal <= 1.5)  [spread %.2f .. %.2f]\n", ratios[kPairs / 2], ratios.front(),
              ratios.back());
  return 0;
}
