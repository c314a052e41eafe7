#pragma once

namespace tarvo {

// Something that follows a query, as a data-aware control follows its data set: told when
// the query opens or closes, and when it is destroyed (it must not be reached after that).
class QueryObserver {
public:
  virtual void queryStateChanged() = 0;
  virtual void queryDestroyed() = 0;

protected:
  ~QueryObserver() = default;
};

}
