#include "WindowTexts.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>
#include <QXmlStreamReader>

#include <algorithm>
#include <numeric>

namespace tarvo::test {

namespace {

bool hasLetter(const QString& text) {
  for (const QChar c : text)
    if (c.isLetter()) return true;
  return false;
}

// The object's name, or its class and place among its siblings of that class.
QString step(const QObject* object) {
  if (!object->objectName().isEmpty()) return object->objectName();
  const QString cls = QString::fromLatin1(object->metaObject()->className());
  int index = 0;
  if (const QObject* parent = object->parent())
    for (const QObject* sibling : parent->children()) {
      if (sibling == object) break;
      if (QString::fromLatin1(sibling->metaObject()->className()) == cls) ++index;
    }
  return QStringLiteral("%1[%2]").arg(cls).arg(index);
}

class Walk {
public:
  Walk(QWidget* window, const QStringList& dataWidgets) : window_(window), data_(dataWidgets) {}

  QList<ShownText> run() {
    add(window_, QStringLiteral("title"), window_->windowTitle());
    widget(window_);
    return found_;
  }

private:
  QString path(const QObject* object) const {
    QStringList steps;
    for (const QObject* o = object; o && o != window_; o = o->parent()) steps.prepend(step(o));
    steps.prepend(step(window_));
    return steps.join(u'/');
  }

  void add(const QObject* object, const QString& property, const QString& text) {
    if (hasLetter(text)) found_.append({path(object) + u':' + property, text});
  }

  void action(QAction* a) {
    if (!a || a->isSeparator() || seenActions_.contains(a)) return;
    seenActions_.insert(a);
    add(a, QStringLiteral("text"), a->text());
    // Qt's default tool tip is the text without its mnemonic and trailing ellipsis.
    if (a->toolTip() != QString(a->text()).remove(u'&').remove(QStringLiteral("...")).remove(QChar(0x2026)))
      add(a, QStringLiteral("toolTip"), a->toolTip());
  }

  void widget(QWidget* w) {
    if (data_.contains(w->objectName())) return;
    if (w != window_) add(w, QStringLiteral("toolTip"), w->toolTip());
    if (auto* label = qobject_cast<QLabel*>(w)) add(w, QStringLiteral("text"), label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) add(w, QStringLiteral("text"), button->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) add(w, QStringLiteral("title"), group->title());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) add(w, QStringLiteral("placeholder"), edit->placeholderText());
    if (auto* combo = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < combo->count(); ++i) add(w, QStringLiteral("item%1").arg(i), combo->itemText(i));
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model())
      for (int c = 0; c < view->model()->columnCount(); ++c)
        add(w, QStringLiteral("column%1").arg(c), view->model()->headerData(c, Qt::Horizontal).toString());
    for (QAction* a : w->actions()) action(a);
    for (QObject* child : w->children()) {
      if (auto* a = qobject_cast<QAction*>(child))
        action(a);
      else if (auto* cw = qobject_cast<QWidget*>(child))
        widget(cw);
    }
  }

  QWidget* window_;
  QStringList data_;
  QList<ShownText> found_;
  QSet<QAction*> seenActions_;
};

}  // namespace

QList<ShownText> shownTexts(QWidget* window, const QStringList& dataWidgets) { return Walk(window, dataWidgets).run(); }

LinguistFile::LinguistFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  QXmlStreamReader xml(&file);
  QString source;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"source")
      source = xml.readElementText();
    else if (xml.name() == u"translation")
      messages_.append({source, xml.readElementText()});
  }
}

std::optional<QString> LinguistFile::translationOf(const QString& portuguese) const {
  static const QRegularExpression placeholder(QStringLiteral("%(\\d+)"));
  for (const auto& [source, translation] : messages_) {
    if (source == portuguese) return translation;
    if (!source.contains(placeholder)) continue;
    // The source as a pattern: each %n takes any text.
    QString pattern;
    QList<int> numbers;
    qsizetype at = 0;
    for (auto m = placeholder.globalMatch(source); m.hasNext();) {
      const auto match = m.next();
      pattern += QRegularExpression::escape(source.mid(at, match.capturedStart() - at)) + QStringLiteral("(.*)");
      numbers << match.captured(1).toInt();
      at = match.capturedEnd();
    }
    pattern += QRegularExpression::escape(source.mid(at));
    const auto m =
        QRegularExpression(QRegularExpression::anchoredPattern(pattern), QRegularExpression::DotMatchesEverythingOption)
            .match(portuguese);
    if (!m.hasMatch()) continue;
    // %10 before %1, so that one never eats the start of the other.
    QList<int> order(numbers.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return numbers[a] > numbers[b]; });
    QString filled = translation;
    for (int i : order) filled.replace(QStringLiteral("%") + QString::number(numbers[i]), m.captured(i + 1));
    return filled;
  }
  return std::nullopt;
}

}  // namespace tarvo::test
