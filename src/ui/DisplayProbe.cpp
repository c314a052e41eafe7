#include "DisplayProbe.h"

#include <QDir>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace tarvo {

namespace {

QByteArray env(const char* name) { return qgetenv(name).trimmed(); }

bool needsNoDisplay(const QByteArray& platform) {
  return platform != "xcb" && platform != "wayland" && !platform.startsWith("wayland-");
}

// An X server in the middle of a reset may take a connection and then drop it; a moment
// later it answers again.
constexpr int kX11Attempts = 5;
constexpr useconds_t kX11RetryPause = 20000;

}

DisplayProbe::Reservation::Reservation(Reservation&& other) noexcept
    : problem_(std::move(other.problem_)), held_(other.held_) {
  other.held_ = nullptr;
}

DisplayProbe::Reservation& DisplayProbe::Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    release();
    problem_ = std::move(other.problem_);
    held_ = other.held_;
    other.held_ = nullptr;
  }
  return *this;
}

void DisplayProbe::Reservation::release() {
  if (held_) xcb_disconnect(held_);
  held_ = nullptr;
}

QByteArrayList DisplayProbe::platforms() {
  QByteArrayList out;
  const QByteArray requested = env("QT_QPA_PLATFORM");
  if (!requested.isEmpty()) {
    for (const QByteArray& entry : requested.split(';')) {
      const QByteArray name = entry.split(':').first().trimmed();
      if (!name.isEmpty()) out << name;
    }
    return out;
  }
  if (env("XDG_SESSION_TYPE") == "wayland") out << "wayland";
  out << "xcb";
  return out;
}

// Set up and answering: a server that has already decided to reset answers no request.
xcb_connection_t* DisplayProbe::connectX11(const QByteArray& display) {
  if (display.isEmpty()) return nullptr;
  for (int attempt = 0; attempt < kX11Attempts; ++attempt) {
    if (attempt > 0) usleep(kX11RetryPause);
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    if (c && xcb_connection_has_error(c) == 0) {
      if (xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)) {
        std::free(reply);
        return c;
      }
    }
    if (c) xcb_disconnect(c);  // also required for a connection in error
  }
  return nullptr;
}

bool DisplayProbe::waylandReachable(const QByteArray& display) {
  if (display.isEmpty()) return false;
  QByteArray path = display;
  if (!path.startsWith('/')) {
    const QByteArray runtime = env("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    path = runtime + '/' + display;
  }
  sockaddr_un address{};
  if (size_t(path.size()) >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

QString DisplayProbe::problem() { return reserve().problem(); }

DisplayProbe::Reservation DisplayProbe::reserve() {
  QStringList tried;
  for (const QByteArray& platform : platforms()) {
    if (needsNoDisplay(platform)) return {};
    if (platform == "xcb") {
      const QByteArray display = env("DISPLAY");
      if (xcb_connection_t* held = connectX11(display)) return Reservation(held);
      tried << (display.isEmpty()
                    ? QStringLiteral("DISPLAY não definido")
                    : QStringLiteral("a tela X \"%1\" não responde").arg(QString::fromLocal8Bit(display)));
    } else {
      const QByteArray display = env("WAYLAND_DISPLAY").isEmpty() ? QByteArray("wayland-0") : env("WAYLAND_DISPLAY");
      if (waylandReachable(display)) return {};
      tried << QStringLiteral("a tela Wayland \"%1\" não responde").arg(QString::fromLocal8Bit(display));
    }
  }
  return Reservation(QStringLiteral("Nenhuma tela disponível (%1): a biblioteca não pode abrir suas janelas. Defina "
                                    "DISPLAY com uma tela acessível, ou QT_QPA_PLATFORM (por exemplo, offscreen).")
                         .arg(tried.join(QStringLiteral("; "))));
}

}
