#pragma once
#include <QString>
#include <ostream>

// Readable Qt values in GoogleTest's failure messages (found by argument-dependent lookup).
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
