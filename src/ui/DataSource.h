#pragma once
#include "QueryObserver.h"

#include <QObject>

namespace tarvo {

class Query;

// Links data-aware controls to a query: whenever the query opens or closes, the controls
// are told (dataChanged) and rebuild, so a closed list never keeps showing old rows.
// A query destroyed first leaves the source without a data set.
class DataSource : public QObject, private QueryObserver {
  Q_OBJECT
public:
  explicit DataSource(Query* dataSet, QObject* parent = nullptr);
  ~DataSource() override;

  Query* dataSet() const { return dataSet_; }
  // Rows may have changed without the query closing (edited cells): rebuild the controls.
  void refresh();

signals:
  void dataChanged();

private:
  void queryStateChanged() override;
  void queryDestroyed() override;

  Query* dataSet_;
};

}
