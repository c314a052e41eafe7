#pragma once
#include <QString>

namespace tarvo {

// The company code as users read it, in the windows and in the batch command: at least two
// digits ("01", "02", "900", "1234"). The company list has the database write it (sqlText
// in its statement); what the library writes itself uses text(). Both give the same text.
class CompanyCode {
public:
  static QString text(double code);
  // The statement expression that writes a numeric column the same way, valid on Oracle as
  // on the stand-in: "FM" drops the sign's blank, the two trailing "0" keep 01, and the
  // leading "9" take codes of up to 16 digits.
  static QString sqlText(const QString& column);
};

}
