#pragma once
#include <QColor>

namespace tarvo {

// The colours the library's windows share.
inline const QColor kNavy{0, 0, 128};  // tool-bar captions, titles and emphasised texts

}  // namespace tarvo
