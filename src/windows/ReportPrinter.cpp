#include "ReportPrinter.h"

#include "BandedReport.h"

#include "TargetFile.h"

#include <QPageRanges>
#include <QPrinter>
#include <algorithm>

namespace tarvo {

void ReportPrinter::setUp(QPrinter& printer, BandedReport& report) {
  // Not outputFileName: setting it would turn the printer into a PDF file.
  printer.setDocName(BandedReport::fileBaseName(report.documentTitle()));
  BandedReport::setUpPage(printer);
  printer.setFullPage(false);
  printer.setDuplex(QPrinter::DuplexNone);
}

bool ReportPrinter::print(BandedReport& report, QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
    // Printing to a file: written beside it and renamed into place when complete, so that a
    // cancelled or failed printing leaves the file as it was.
    const QString path = printer.outputFileName();
    TargetFile file(path);
    bool done = false;
    try {
      done = report.printPdf(file.device(), printer.pageRanges(), std::max(1, printer.copyCount()));
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(TargetFile::failure(path, QString::fromUtf8(e.what())).toStdString());
    }
    if (done) file.commit();
    return done;
  }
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
