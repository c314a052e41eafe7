#pragma once
#include <QByteArray>
#include <QString>

namespace tarvo {

// Finds out, before any QApplication exists, whether Qt's platform plugin will find a
// display. Qt aborts the whole process when it does not, and the process is the host's.
class DisplayProbe {
public:
  // Empty when a display (or a platform that needs none, such as offscreen) is usable,
  // otherwise a Portuguese sentence that says what is missing.
  static QString problem();

  // The platforms Qt will try, in order: QT_QPA_PLATFORM ("a;b" is a list, ":options"
  // dropped), or the default xcb (wayland first in a Wayland session).
  static QByteArrayList platforms();
  static bool x11Reachable(const QByteArray& display);      // a real X connection
  static bool waylandReachable(const QByteArray& display);  // the compositor's socket
};

}
