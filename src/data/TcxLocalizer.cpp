#include "TcxLocalizer.h"

#include <QFile>

namespace tarvo {

namespace {

QString unescape(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] != u'\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const QChar e = s[++i];
    out += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e;
  }
  return out;
}

}

bool TcxLocalizer::loadFromFile(const QString& path) {
  clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QString text = QString::fromUtf8(file.readAll());
  for (QString line : text.split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) continue;
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
      languages_.push_back({trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0 || languages_.empty()) continue;
    languages_.back().texts.insert(line.left(eq).trimmed().toUpper(), unescape(line.mid(eq + 1)));
  }
  return true;
}

void TcxLocalizer::clear() {
  languages_.clear();
  active_ = false;
}

QStringList TcxLocalizer::languages() const {
  QStringList names;
  for (const auto& l : languages_) names.append(l.name);
  return names;
}

QString TcxLocalizer::translate(const QString& id, const QString& defaultText) const {
  if (!active_ || index_ < 0 || index_ >= int(languages_.size())) return defaultText;
  const auto& texts = languages_[index_].texts;
  const auto it = texts.constFind(id.toUpper());
  return it == texts.cend() ? defaultText : it.value();
}

}
