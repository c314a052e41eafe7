// 10k findings written as the PDF report, against LibreOffice headless converting the same
// rows from a CSV file to PDF (soffice --headless --convert-to pdf), alternating the sides in
// one run; goal <= 0.1. Without LibreOffice it says so and prints our time alone. Beside them,
// the same report through cairo's PDF writer (CairoPdfCanvas), the alternative to Qt's: it
// would write the files only if it took at most a third of Qt's time.
// Needs PG* pointing at a cluster (scripts/bench starts one) and QT_QPA_PLATFORM=offscreen.
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "Database.h"
#include "InconsistencyReport.h"
#include "Query.h"
#include "FindingsTable.h"
#include "PairedRatio.h"
#include "TargetFile.h"
#include "CairoPdfCanvas.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPageRanges>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <libpq-fe.h>
#include <string>

using namespace tarvo;

namespace {

constexpr int kRows = 10000;
constexpr int kRounds = 5;

QString csvField(QString s) { return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// The same rows, in the report's order and with its columns, as LibreOffice's input.
void writeCsv(const Query& q, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) std::exit(1);
  QTextStream out(&file);
  out << "Empresa,Data,Chave,Espécie,Documento,Descrição\n";
  const char* fields[] = {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"};
  for (int row = 0; row < q.recordCount(); ++row) {
    QStringList cells;
    for (const char* f : fields) cells << csvField(q.cellText(row, q.fieldIndex(QString::fromLatin1(f))));
    out << cells.join(u',') << '\n';
  }
}

int pdfPages(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  p.waitForFinished();
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
    if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  PGconn* conn = bench::connectOrExit();
  bench::replaceFindings(conn, kRows);
  Database db(QStringLiteral("Data_Base"));
  db.adopt(conn);
  Query q(db);
  q.setSql(FindingsTable::statementLines());
  q.open();

  QTemporaryDir dir;
  const QString ourPdf = dir.filePath(QStringLiteral("report.pdf"));
  const QString csv = dir.filePath(QStringLiteral("inconsistencias.csv"));
  writeCsv(q, csv);
  const auto ours = [&] {
    InconsistencyReport::writePdf(ourPdf, QStringLiteral("ATACADO BENCHMARK LTDA"),
                                  QStringLiteral("01/01/2025 a 31/12/2025"), q);
  };
  const QString cairoPdf = dir.filePath(QStringLiteral("report-cairo.pdf"));
  const auto cairo = [&] {
    TargetFile::write(cairoPdf, [&](QIODevice& out) {
      InconsistencyReport report(q);
      report.pplbEmpresa = QStringLiteral("ATACADO BENCHMARK LTDA");
      report.pplbPeriodo = QStringLiteral("01/01/2025 a 31/12/2025");
      CairoPdfCanvas::printPdf(report, out, QPageRanges());
    });
  };
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  const auto libreOffice = [&] {
    QProcess p;
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                      QStringLiteral("--outdir"), dir.path(), csv});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
      std::fprintf(stderr, "soffice failed: %s\n", p.readAllStandardError().constData());
      std::exit(1);
    }
  };

  std::vector<double> ourTimes, theirTimes, cairoTimes;
  PairedRatio writers;
  ours();  // warm: fonts loaded, rows cached
  cairo();
  if (!soffice.isEmpty()) libreOffice();
  for (int round = 0; round < kRounds; ++round) {
    ourTimes.push_back(bench::millisecondsOf(ours));
    cairoTimes.push_back(bench::millisecondsOf(cairo));
    writers.add(ourTimes.back(), cairoTimes.back());
    if (!soffice.isEmpty()) theirTimes.push_back(bench::millisecondsOf(libreOffice));
  }
  const double o = bench::median(ourTimes);
  std::printf("report of 10k findings to PDF: %.1f ms (median of %d), %d pages, %lld bytes\n", o, kRounds,
              pdfPages(ourPdf), static_cast<long long>(QFileInfo(ourPdf).size()));
  std::printf("the same report through cairo's PDF writer: %.1f ms (median of %d), %lld bytes; against ours, per "
              "pair: median %.3f, quartiles %.3f .. %.3f (it would write the files at <= 0.333)\n",
              bench::median(cairoTimes), kRounds, static_cast<long long>(QFileInfo(cairoPdf).size()),
              writers.median(), writers.quantile(0.25), writers.quantile(0.75));
  if (soffice.isEmpty()) {
    std::printf("LibreOffice (soffice) is not installed: no reference measured\n");
    std::printf("ratio inconsistency_report_pdf_10k: n/a (goal <= 0.1)\n");
  } else {
    const double t = bench::median(theirTimes);
    std::printf("LibreOffice headless, the same rows from CSV to PDF: %.1f ms (median of %d)\n", t, kRounds);
    std::printf("ratio inconsistency_report_pdf_10k: %.3f (goal <= 0.1)\n", o / t);
  }
  bench::execOrExit(conn, "delete from tarvo_fis.inconsistencia_contabilizacao");
  return 0;
}
