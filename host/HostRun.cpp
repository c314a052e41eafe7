#include "HostRun.h"
#include "HostSession.h"
#include "LibraryLoader.h"

#include <iostream>
#include <stdexcept>

namespace {

// The usual connection parameters of the ERP's hand-over. The password is never written.
std::vector<std::pair<std::string, std::string>> handOverParameters(const HostSession& session,
                                                                    const HostOptions& o) {
  std::vector<std::pair<std::string, std::string>> p;
  p.emplace_back("DRIVER", session.isOdbc() ? "ODBC" : "LIBPQ");
  p.emplace_back("SERVER NAME", session.serverName());
  p.emplace_back("USER NAME", session.userName());
  p.emplace_back("NET PROTOCOL", "TNS");
  p.emplace_back("OPEN MODE", "READ/WRITE");
  p.emplace_back("LANGUAGE", o.language);
  if (!o.defaultCompany.empty()) p.emplace_back("DEFAULT COMPANY", o.defaultCompany);
  return p;
}

}

int runHost(const HostOptions& o, const std::function<void()>& whileOpen) {
  try {
    HostSession session(o.conninfo, o.odbc);
    session.prepareErpSession(o.defaultCompany);
    session.writeHandOver(handOverParameters(session, o));
    LibraryLoader lib(o.library);
    try {
      lib.check(lib.DBSync(0, reinterpret_cast<uintptr_t>(session.handle()), 0), "DBSync");
      for (int i = 0; i < o.windows; ++i)
        lib.check(lib.Ex_F_ProcessarContabilizacao(0, o.modal ? 1 : 0), "Ex_F_ProcessarContabilizacao");
      if (!o.modal && whileOpen)
        whileOpen();
      else if (!o.modal)
        lib.check(lib.TarvoRunEventLoop(), "TarvoRunEventLoop");
    } catch (...) {
      // Never unload with the library's objects alive: LibExit first, as on success.
      lib.LibExit();
      throw;
    }
    lib.check(lib.LibExit(), "LibExit");
    lib.unload();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tarvo-host: " << e.what() << "\n";
    return 1;
  }
}
