#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo {

// A connection's parameter list: lines "NAME=value". Lookups ignore case; the first
// matching line wins and its value is everything after the first "=".
class ParameterList {
public:
  // Replaces the whole list. Text is split at line breaks (CR LF or LF); empty lines dropped.
  void setText(const QString& text);
  QString text() const;  // lines joined, each ending with CR LF
  const QStringList& lines() const { return lines_; }
  void setLines(const QStringList& lines) { lines_ = lines; }
  std::optional<QString> value(const QString& name) const;
  void setValue(const QString& name, const QString& value);  // replaces the first match or appends
  // Empties the value of every line of that name, overwriting the old characters.
  void wipeValue(const QString& name);
  bool isEmpty() const { return lines_.isEmpty(); }

private:
  QStringList lines_;
};

}
