#pragma once
// A CSV file read back by another program than ours, so a quoting fault of our writer
// cannot cancel out in our own reader.
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvo::test {

// Rows as Python's csv module reads the file (UTF-8 with its byte-order mark, ";", strict).
// A file Python cannot read fails the running test.
std::vector<QStringList> readCsvWithPython(const QString& path);

}  // namespace tarvo::test
