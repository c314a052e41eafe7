#include "DataSource.h"

#include "Query.h"

namespace tarvo {

DataSource::DataSource(Query* dataSet, QObject* parent) : QObject(parent), dataSet_(dataSet) {
  if (dataSet_) dataSet_->addObserver(this);
}

DataSource::~DataSource() {
  if (dataSet_) dataSet_->removeObserver(this);
}

void DataSource::refresh() { emit dataChanged(); }

void DataSource::queryStateChanged() { emit dataChanged(); }

void DataSource::queryDestroyed() {
  dataSet_ = nullptr;
  emit dataChanged();
}

}
