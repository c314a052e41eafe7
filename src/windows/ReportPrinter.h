#pragma once

class QPrinter;

namespace tarvo {

class BandedReport;

// A report on a printer from the print dialog: the printer's own settings (document
// name, duplex, copies, cancelling the job) around the device-neutral report.
class ReportPrinter {
public:
  // A4 portrait with the report's margins, one side, the document named after the report,
  // company and period (BandedReport::documentTitle, as a file name: the print dialog
  // proposes it for printing to a file).
  static void setUp(QPrinter& printer, BandedReport& report);
  // Prints every copy the printer cannot make itself; false when the report's page
  // callback stopped it (the printer's job is then aborted). Printing to a PDF file writes
  // it as a findings file (TargetFile): a target that is not a regular file is refused, and
  // the file is replaced only when complete. Failures raise std::runtime_error.
  static bool print(BandedReport& report, QPrinter& printer);
};

}
