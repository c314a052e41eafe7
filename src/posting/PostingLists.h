#pragma once
#include <QStringList>

namespace tarvo {

// The lists a posting selection is made from, as the posting window shows them and the
// batch command checks its arguments against them: the companies the user may post for, a
// company's branches (parameter CODIGO_EMPRESA; key column ID_FILIAL) and the origins
// (key column ORIGEM).
class PostingLists {
public:
  static QStringList companies();
  static QStringList branches();
  static QStringList origins();
};

}
