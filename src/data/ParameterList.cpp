#include "ParameterList.h"

#include <QRegularExpression>

namespace tarvo {

namespace {

QString nameOf(const QString& line) { return line.section(u'=', 0, 0); }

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
  for (const QString& line : lines_) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    if (QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
  }
  return std::nullopt;
}

void ParameterList::setValue(const QString& name, const QString& value) {
  for (QString& line : lines_) {
    if (line.contains(u'=') && nameOf(line).compare(name, Qt::CaseInsensitive) == 0) {
      line = nameOf(line) + u'=' + value;
      return;
    }
  }
  lines_.append(name + u'=' + value);
}

}
