#pragma once
#include <QByteArray>
#include <QString>
#include <utility>

struct xcb_connection_t;

namespace tarvo {

// Finds out, before any QApplication exists, whether Qt's platform plugin will find a
// display. Qt aborts the whole process when it does not, and the process is the host's.
class DisplayProbe {
public:
  // The probe's answer. On X11 it holds the connection that got the answer: an X server
  // resets when its last client leaves, and a Qt connection that arrives during a reset
  // fails. Kept until Qt's own connection is made, the probe's connection makes sure the
  // server still has a client then.
  class Reservation {
  public:
    Reservation() = default;
    explicit Reservation(QString problem) : problem_(std::move(problem)) {}
    explicit Reservation(xcb_connection_t* held) : held_(held) {}
    ~Reservation() { release(); }
    Reservation(Reservation&& other) noexcept;
    Reservation& operator=(Reservation&& other) noexcept;
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    // Empty when a display (or a platform that needs none, such as offscreen) is usable,
    // otherwise a Portuguese sentence that says what is missing.
    const QString& problem() const { return problem_; }
    bool holdsX11Connection() const { return held_ != nullptr; }
    void release();

  private:
    QString problem_;
    xcb_connection_t* held_ = nullptr;
  };

  // Probes the platforms Qt will try, in order, and holds what answered.
  static Reservation reserve();
  // The same probe, released at once.
  static QString problem();

  // The platforms Qt will try, in order: QT_QPA_PLATFORM ("a;b" is a list, ":options"
  // dropped), or the default xcb (wayland first in a Wayland session).
  static QByteArrayList platforms();
  static bool waylandReachable(const QByteArray& display);  // the compositor's socket

private:
  // A connection that completed a round trip, or nullptr.
  static xcb_connection_t* connectX11(const QByteArray& display);
};

}
