#pragma once
#include <QComboBox>
#include <QVariant>

namespace tarvo {

class DataSource;

// A list-only lookup box over the rows of a query: shows one field of each row and
// answers with the key field of the chosen row. Choosing a row, or setting the key value
// from code, moves the query's current row to the row with that key; a key the list does
// not hold shows no text and leaves the current row where it was.
class DBLookupComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit DBLookupComboBox(QWidget* parent = nullptr);

  void setListSource(DataSource* source);
  DataSource* listSource() const { return source_; }
  void setKeyField(const QString& name) { keyField_ = name; }
  void setListField(const QString& name) { listField_ = name; }
  const QString& keyField() const { return keyField_; }
  const QString& listField() const { return listField_; }

  QVariant keyValue() const { return keyValue_; }  // null when nothing was chosen
  void setKeyValue(const QVariant& value);
  // The key value is a row of the list, which the box shows. A blank box (no key, a key the
  // list does not hold, a closed list) is no choice.
  bool hasChoice() const { return rowOfKey(keyValue_) >= 0; }

  // Background of the box (the window colour, or a greyed one while locked).
  void setBoxColour(const QColor& colour);
  QColor boxColour() const;

  // The text the box shows for a row's list text: "<Todas>" and "<Matriz>" translated.
  static QString shownText(const QString& listText);

signals:
  void closeUp();  // the drop-down closed, with or without a choice
  void exited();   // the focus left the box for another control

protected:
  void changeEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void rebuildItems();
  void retranslateItems();
  int rowOfKey(const QVariant& key) const;
  void chooseRow(int row);
  void showKeyValue();
  bool dropDownIsOpen() const;

  DataSource* source_ = nullptr;
  QString keyField_;
  QString listField_;
  QVariant keyValue_;
  QWidget* dropDown_ = nullptr;
};

}
