#include "DBLookupComboBox.h"

#include "DataSource.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "WindowStyle.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QMetaObject>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace tarvo {

namespace {

// Keys come from numeric columns and from code as doubles; compare them as numbers when
// both read as numbers.
bool sameKey(const QVariant& a, const QVariant& b) {
  bool aNumeric = false;
  bool bNumeric = false;
  const double x = a.toDouble(&aNumeric);
  const double y = b.toDouble(&bNumeric);
  if (aNumeric && bNumeric) return x == y;
  return a.toString() == b.toString();
}

}  // namespace

// The statements name the "all" and "head office" entries in Portuguese (their literals are
// part of the ERP's texts); the box shows them in the user's language.
QString DBLookupComboBox::shownText(const QString& listText) {
  if (listText == u"<Todas>") return tr("<Todas>");
  if (listText == u"<Matriz>") return tr("<Matriz>");
  return listText;
}

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setFocusPolicy(Qt::StrongFocus);
  connectGuarded(this, &QComboBox::activated, this, [this](int index) { chooseRow(index); });
  // The list's frame: a popup window of its own.
  dropDown_ = view()->window();
  dropDown_->installEventFilter(this);
}

void DBLookupComboBox::setListSource(DataSource* source) {
  if (source_) disconnect(source_, nullptr, this, nullptr);
  source_ = source;
  if (source_) connectGuarded(source_, &DataSource::dataChanged, this, [this] { rebuildItems(); });
  rebuildItems();
}

void DBLookupComboBox::rebuildItems() {
  const QSignalBlocker quiet(this);
  clear();
  Query* q = source_ ? source_->dataSet() : nullptr;
  if (q && q->isOpen()) {
    const int keyColumn = q->fieldIndex(keyField_);
    const int listColumn = q->fieldIndex(listField_);
    for (int row = 0; row < q->recordCount(); ++row)
      addItem(shownText(q->cellText(row, listColumn)), q->cellValue(row, keyColumn));
  }
  showKeyValue();
}

void DBLookupComboBox::retranslateItems() {
  Query* q = source_ ? source_->dataSet() : nullptr;
  if (!q || !q->isOpen() || q->recordCount() != count()) return;
  const int listColumn = q->fieldIndex(listField_);
  for (int row = 0; row < count(); ++row) setItemText(row, shownText(q->cellText(row, listColumn)));
}

void DBLookupComboBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) guarded([this] { retranslateItems(); });
  QComboBox::changeEvent(event);
}

int DBLookupComboBox::rowOfKey(const QVariant& key) const {
  if (key.isNull()) return -1;
  for (int row = 0; row < count(); ++row)
    if (sameKey(itemData(row), key)) return row;
  return -1;
}

// Shows the row of the key value and makes it the query's current row.
void DBLookupComboBox::showKeyValue() {
  const QSignalBlocker quiet(this);
  const int row = rowOfKey(keyValue_);
  setCurrentIndex(row);
  if (row >= 0 && source_ && source_->dataSet()) source_->dataSet()->moveTo(row);
}

void DBLookupComboBox::setKeyValue(const QVariant& value) {
  keyValue_ = value;
  showKeyValue();
}

void DBLookupComboBox::chooseRow(int row) {
  if (row < 0 || row >= count()) return;
  setKeyValue(itemData(row));
}

void DBLookupComboBox::setBoxColour(const QColor& colour) {
  QPalette p = palette();
  for (auto role : {QPalette::Base, QPalette::Button, QPalette::Window}) {
    p.setColor(QPalette::Active, role, colour);
    p.setColor(QPalette::Inactive, role, colour);
    p.setColor(QPalette::Disabled, role, colour);
  }
  setPalette(p);
  setAutoFillBackground(true);
}

QColor DBLookupComboBox::boxColour() const { return palette().color(QPalette::Active, QPalette::Button); }

bool DBLookupComboBox::eventFilter(QObject* watched, QEvent* event) {
  // The drop-down closes by a choice, by Esc, by a click elsewhere or by hidePopup(); every
  // way hides its frame. A click on a row hides the list first and chooses the row right
  // after; close-up handlers must see the choice, so they run once the click is done.
  if (watched == dropDown_ && event->type() == QEvent::Hide)
    QMetaObject::invokeMethod(
        this, [this] { emit closeUp(); }, Qt::QueuedConnection);
  return QComboBox::eventFilter(watched, event);
}

bool DBLookupComboBox::dropDownIsOpen() const { return dropDown_ && dropDown_->isVisible(); }

void DBLookupComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // Opening the own drop-down (its list takes the focus) or switching to another
  // application is no exit.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason || dropDownIsOpen())
    return;
  emit exited();
}

// QComboBox's own drawing, with the focus always shown. Styles show a list box's focus
// only after a focus change by the keyboard (Tab), not when the form walks with Enter or
// puts the focus there itself; the date editors beside it show theirs always.
void DBLookupComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  if (hasFocus()) option.state |= QStyle::State_KeyboardFocusChange;
  option.palette = WindowStyle::sharedPalette(option.palette);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}
