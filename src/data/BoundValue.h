#pragma once
#include <QVariant>

namespace tarvo {

enum class ParamType { Float, Integer, String, Date, DateTime };

// A parameter value as the caller bound it (the variant holds double, qint64, QString,
// QDate or QDateTime according to type).
struct BoundValue {
  ParamType type = ParamType::String;
  QVariant value;
  bool isNull = true;
};

}
