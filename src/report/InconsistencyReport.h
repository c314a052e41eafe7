#pragma once
#include "BandedReport.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <functional>

class QIODevice;

namespace tarvo {

class Query;

// The printed list of inconsistencies in the reports' band layout (BandedReport): one detail
// band per row of the query in the query's order, its description wrapped over as many lines
// as it takes. Needs no widget: a command line program writes the PDF through writePdf() on a
// QGuiApplication.
class InconsistencyReport : public BandedReport {
  Q_DECLARE_TR_FUNCTIONS(InconsistencyReport)

public:
  // Reads the rows of an open query (from its first row to its last, without moving its
  // cursor) with the columns CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO and
  // DESCRICAO_ERRO.
  explicit InconsistencyReport(const Query& rows);
  ~InconsistencyReport() override;

  // Runs before the first page is drawn (the viewer copies its heading texts here).
  std::function<void(InconsistencyReport&)> beforePrint;

  // Why the report cannot be drawn legibly here, in Portuguese, naming the fonts and the
  // package that provides them; empty when its fonts resolve to Arial or its metric twin
  // Liberation Sans with every glyph the report needs. Without them Qt draws boxes.
  static QString fontProblem();
  static QString fontProblem(const FontCheck& check);  // what a check's failure means here

  // Writes the report as a PDF file, beside the target and renamed into place when complete
  // (TargetFile). Throws std::runtime_error, the target untouched, when the fonts are
  // missing, the target is not a regular file, or any write, the flush or the rename fails.
  static void writePdf(const QString& fileName, const QString& empresa, const QString& periodo, const Query& rows,
                       const QDate& printDate = QDate());
  // The same PDF on an open device; a failed write throws with the device's reason.
  static void writePdf(QIODevice& out, const QString& empresa, const QString& periodo, const Query& rows,
                       const QDate& printDate = QDate());

protected:
  QString title() const override;
  QList<Caption> captions() const override;
  QString fontProblemText() const override { return fontProblem(); }
  void beforePrinting() override;
  bool hasBands() const override;
  bool placeBands(Pages& pages) const override;

private:
  bool placeRow(Pages& pages, int row, const std::vector<int>& columns, int description) const;
  const Query& rows_;
};

}  // namespace tarvo
