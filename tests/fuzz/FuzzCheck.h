#pragma once
// A property of a fuzz target. A broken one prints what broke and aborts, which libFuzzer
// (and the replay test) reports as a finding.
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace tarvo::fuzz {

inline void check(bool holds, const char* property, const QString& input = {}) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\ninput: %s\n", property, input.toUtf8().constData());
  std::abort();
}

}
