#include "ReportPrinter.h"

#include "InconsistencyReport.h"

#include <QPrinter>
#include <algorithm>

namespace tarvo {

void ReportPrinter::setUp(QPrinter& printer) {
  printer.setDocName(QStringLiteral("Report"));
  InconsistencyReport::setUpPage(printer);
  printer.setFullPage(false);
  printer.setDuplex(QPrinter::DuplexNone);
}

bool ReportPrinter::print(InconsistencyReport& report, QPrinter& printer) {
  // Printers that cannot make copies themselves get each copy drawn in full.
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
  try {
    return report.print(printer, copies, [&printer] { printer.abort(); });
  } catch (const std::runtime_error&) {
    if (printer.outputFileName().isEmpty()) throw;
    throw std::runtime_error("Não foi possível iniciar a impressão no arquivo \"" +
                             printer.outputFileName().toStdString() + "\".");
  }
}

}
