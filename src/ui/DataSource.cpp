#include "DataSource.h"

namespace tarvo {

DataSource::DataSource(Query* dataSet, QObject* parent) : QObject(parent), dataSet_(dataSet) {}

void DataSource::refresh() {
  emit dataChanged();
}

}
