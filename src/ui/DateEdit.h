#pragma once
#include <QDate>
#include <QLineEdit>
#include <optional>

class QCalendarWidget;

namespace tarvo {

// A date editor: the date is typed through the mask "dd/mm/yyyy" or picked in a drop-down
// calendar (the button at its right, F4 or Alt+Down). It can be emptied: an empty editor
// holds no date. A typed text that is no date (31/02/2025) holds no date either; it stays
// as typed, so that the user sees what will be refused: the editor never puts back another
// date by itself.
class DateEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit DateEdit(QWidget* parent = nullptr);

  std::optional<QDate> date() const;  // none when empty or not (yet) a date
  void setDate(std::optional<QDate> date);

  void showCalendar();
  // The drop-down calendar; nullptr until it is first opened.
  QCalendarWidget* calendar() const { return calendar_; }

signals:
  void dateChanged();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QCalendarWidget* ensureCalendar();
  void takeCalendarChoice(QDate date);

  QCalendarWidget* calendar_ = nullptr;
};

}
