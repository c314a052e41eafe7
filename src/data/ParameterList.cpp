#include "ParameterList.h"

#include "SecretMask.h"

#include <QRegularExpression>

namespace tarvo {

namespace {

// Where the value of `line` starts when the line names `name`, else -1.
qsizetype valueStart(const QString& line, const QString& name) {
  const qsizetype eq = line.indexOf(u'=');
  if (eq < 0 || QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) != 0) return -1;
  return eq + 1;
}

}

void ParameterList::setText(const QString& text) {
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  lines_.clear();
  for (const QString& line : text.split(lineBreak))
    if (!line.isEmpty()) lines_.append(line);
}

QString ParameterList::text() const {
  QString out;
  for (const QString& line : lines_) out += line + QStringLiteral("\r\n");
  return out;
}

std::optional<QString> ParameterList::value(const QString& name) const {
  for (const QString& line : lines_)
    if (const qsizetype start = valueStart(line, name); start >= 0) return line.mid(start);
  return std::nullopt;
}

void ParameterList::setValue(const QString& name, const QString& value) {
  for (QString& line : lines_) {
    if (const qsizetype start = valueStart(line, name); start >= 0) {
      line = line.left(start) + value;
      return;
    }
  }
  lines_.append(name + u'=' + value);
}

void ParameterList::wipeValue(const QString& name) {
  for (QString& line : lines_) {
    if (const qsizetype start = valueStart(line, name); start >= 0) {
      const QString kept = line.left(start);
      SecretMask::wipe(line);
      line = kept;
    }
  }
}

}
