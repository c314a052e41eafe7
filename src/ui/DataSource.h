#pragma once
#include <QObject>

namespace tarvo {

class Query;

// Links data-aware controls to a query. A query tells nobody when it opens, closes or
// moves, so the window that reopens it calls refresh() and the controls rebuild.
class DataSource : public QObject {
  Q_OBJECT
public:
  explicit DataSource(Query* dataSet, QObject* parent = nullptr);

  Query* dataSet() const { return dataSet_; }
  void refresh();

signals:
  void dataChanged();

private:
  Query* dataSet_;
};

}
