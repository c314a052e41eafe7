#include "DisplayProbe.h"

#include <QDir>
#include <QStringList>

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

bool DisplayProbe::x11Reachable(const QByteArray& display) {
  if (display.isEmpty()) return false;
  xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
  const bool ok = c && xcb_connection_has_error(c) == 0;
  if (c) xcb_disconnect(c);  // also required for a connection in error
  return ok;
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

QString DisplayProbe::problem() {
  QStringList tried;
  for (const QByteArray& platform : platforms()) {
    if (needsNoDisplay(platform)) return {};
    if (platform == "xcb") {
      const QByteArray display = env("DISPLAY");
      if (x11Reachable(display)) return {};
      tried << (display.isEmpty() ? QStringLiteral("DISPLAY não definido")
                                  : QStringLiteral("a tela X \"%1\" não responde")
                                        .arg(QString::fromLocal8Bit(display)));
    } else {
      const QByteArray display = env("WAYLAND_DISPLAY").isEmpty() ? QByteArray("wayland-0")
                                                                  : env("WAYLAND_DISPLAY");
      if (waylandReachable(display)) return {};
      tried << QStringLiteral("a tela Wayland \"%1\" não responde")
                   .arg(QString::fromLocal8Bit(display));
    }
  }
  return QStringLiteral(
             "Nenhuma tela disponível (%1): a biblioteca não pode abrir suas janelas. Defina "
             "DISPLAY com uma tela acessível, ou QT_QPA_PLATFORM (por exemplo, offscreen).")
      .arg(tried.join(QStringLiteral("; ")));
}

}
