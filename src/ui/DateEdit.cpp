#include "DateEdit.h"

#include "UserLocale.h"
#include "ShortDateFormat.h"
#include "HandlerGuard.h"
#include "WindowStyle.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace tarvo {

namespace {

const QString kMask = QStringLiteral("99/99/9999;_");

// The same down arrow as the drop-down lists beside it, drawn once for each style and palette.
QIcon dropDownArrow(const QWidget* editor) {
  QStyleOption option;
  option.initFrom(editor);
  option.palette = WindowStyle::sharedPalette(option.palette);
  option.rect = QRect(0, 0, 12, 12);
  QStyle* style = editor->style();
  const QString key = QStringLiteral("DateEdit.dropDown/%1/%2/%3/%4")
                          .arg(quintptr(style))
                          .arg(option.palette.cacheKey())
                          .arg(uint(option.state))
                          .arg(int(option.direction));
  return WindowStyle::sharedIcon(key, [&] {
    QPixmap pixmap(option.rect.size());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, editor);
    return QIcon(pixmap);
  });
}

}  // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
  setInputMask(kMask);
  connectGuarded(this, &QLineEdit::textChanged, this, [this](const QString&) { emit dateChanged(); });

  auto* dropDown = addAction(dropDownArrow(this), QLineEdit::TrailingPosition);
  dropDown->setObjectName(QStringLiteral("dropDown"));
  connectGuarded(dropDown, &QAction::triggered, this, [this](bool) { showCalendar(); });
}

std::optional<QDate> DateEdit::date() const {
  const QDate d = ShortDateFormat::parse(text());
  if (!d.isValid()) return std::nullopt;
  return d;
}

void DateEdit::setDate(std::optional<QDate> date) {
  if (date && date->isValid())
    setText(ShortDateFormat::format(*date));
  else
    clear();
}

// Built on first use: a calendar costs more to make than the rest of the window.
QCalendarWidget* DateEdit::ensureCalendar() {
  if (calendar_) return calendar_;
  calendar_ = new QCalendarWidget(this);
  calendar_->setObjectName(QStringLiteral("calendar"));
  calendar_->setWindowFlags(Qt::Popup);
  calendar_->setGridVisible(true);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  connectGuarded(calendar_, &QCalendarWidget::activated, this, [this](QDate d) { takeCalendarChoice(d); });
  connectGuarded(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) { takeCalendarChoice(d); });
  return calendar_;
}

void DateEdit::showCalendar() {
  ensureCalendar();
  // The calendar of the user's language on any system, as it is when it opens (the host may
  // have changed the language since): its month and day names, its first day of the week
  // (Sunday in Brazil), no week numbers.
  const QLocale locale = UserLocale::locale();
  calendar_->setLocale(locale);
  calendar_->setFirstDayOfWeek(locale.firstDayOfWeek());
  calendar_->setSelectedDate(date().value_or(QDate::currentDate()));
  calendar_->adjustSize();
  calendar_->move(mapToGlobal(QPoint(0, height())));
  calendar_->show();
  calendar_->setFocus(Qt::PopupFocusReason);
}

void DateEdit::takeCalendarChoice(QDate date) {
  calendar_->hide();
  setDate(date);
  setFocus(Qt::OtherFocusReason);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
  const bool opens =
      event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
  if (opens) {
    guarded([this] { showCalendar(); });
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}
