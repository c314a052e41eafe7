#pragma once
#include "ColumnFilterProxyModel.h"
#include "GroupingGrid.h"
#include "QueryTableModel.h"

#include <QAbstractItemView>
#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

namespace tarvo::test {

// A control of a window, found by its object name as a person's script would name it. A
// missing name (or a control of another type) throws with both names: the test fails there
// instead of going on with nothing (GoogleTest reports the throw; so does the scripted user
// from inside a window).
template <typename T = QWidget>
T* child(const QObject* window, const char* name) {
  T* found = window->findChild<T*>(QString::fromUtf8(name));
  if (!found) {
    const std::string message = std::string("no ") + T::staticMetaObject.className() + " named \"" + name + "\" in " +
                                window->objectName().toStdString();
    throw std::logic_error(message);
  }
  return found;
}

template <typename T = QWidget, typename Window>
T* child(const std::unique_ptr<Window>& window, const char* name) {
  return child<T>(window.get(), name);
}

// The query whose rows a grid shows: the one its window opened.
inline Query& gridQuery(const GroupingGrid* grid) {
  auto* rows = dynamic_cast<QueryTableModel*>(grid->sortFilterModel()->sourceModel());
  if (!rows || !rows->query()) {
    const std::string message = "the grid " + grid->objectName().toStdString() + " shows no query";
    throw std::logic_error(message);
  }
  return *rows->query();
}

// The rows a plain grid (a QTableView on a QueryTableModel) shows, and the query they come
// from: the one its window opened.
inline QueryTableModel& gridRows(const QAbstractItemView* grid) {
  auto* rows = qobject_cast<QueryTableModel*>(grid->model());
  if (!rows) {
    const std::string message = "the grid " + grid->objectName().toStdString() + " shows no query's rows";
    throw std::logic_error(message);
  }
  return *rows;
}

inline Query& gridQuery(const QAbstractItemView* grid) {
  QueryTableModel& rows = gridRows(grid);
  if (!rows.query()) {
    const std::string message = "the grid " + grid->objectName().toStdString() + " shows no query";
    throw std::logic_error(message);
  }
  return *rows.query();
}

}  // namespace tarvo::test
