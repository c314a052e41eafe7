// The parameter list and the hand-over rows it is built from: lines never hold a line
// break, the list reads back as it was written, and each name finds the first row's value.
#include "ConnectionHandOver.h"
#include "FuzzCheck.h"
#include "ParameterList.h"

#include <cstdint>
#include <utility>
#include <vector>

using namespace tarvo;
using tarvo::fuzz::check;

namespace {

bool hasLineBreak(const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); }

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

  // As free text.
  ParameterList list;
  list.setText(input);
  for (const QString& line : list.lines()) check(!line.isEmpty() && !hasLineBreak(line), "clean lines", input);
  ParameterList again;
  again.setText(list.text());
  check(again.lines() == list.lines(), "the text reads back as it was", input);
  LanguageFromParameter(list);

  // As hand-over rows: "name<US>value<RS>name<US>value...", written as the hand-over writes
  // them ("NAME=value" and CR LF).
  std::vector<std::pair<QString, QString>> rows;
  QString text;
  bool clean = true;
  for (const QString& row : input.split(QChar(0x1e))) {
    const qsizetype sep = row.indexOf(QChar(0x1f));
    if (sep < 0) continue;
    rows.emplace_back(row.left(sep), row.mid(sep + 1));
    text += rows.back().first + u'=' + rows.back().second + QStringLiteral("\r\n");
    clean = clean && !hasLineBreak(row);
  }
  ParameterList handedOver;
  handedOver.setText(text);
  if (!clean) return 0;  // a line break in a row makes lines of its own: not a row's value
  for (const auto& [name, value] : rows) {
    if (name.isEmpty() || name.contains(u'=')) continue;
    QString expected;
    for (const auto& [other, otherValue] : rows) {
      const QString line = other + u'=' + otherValue;
      const qsizetype eq = line.indexOf(u'=');
      if (QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0) {
        expected = line.mid(eq + 1);
        break;
      }
    }
    const auto found = handedOver.value(name);
    check(found.has_value() && *found == expected, "each name finds the first row's value", input);
  }
  return 0;
}
