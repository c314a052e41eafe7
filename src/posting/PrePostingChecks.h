#pragma once
#include <QDate>
#include <QString>

namespace tarvo {

class Database;

// The two questions a posting run asks before it generates anything: does the company
// have active accounts whose structure is marked invalid, and does a fiscal-year closing
// forbid posting in the period. No widgets: the caller passes company and dates, so a
// batch command can ask them as well. Each statement runs on a query of its own that dies
// with the call, also when the call fails.
class PrePostingChecks {
public:
  explicit PrePostingChecks(Database& db);

  // True when at least one active account of the company has ESTRUTURA_VALIDA = 0.
  // A database failure propagates.
  bool ExisteContaEstruturaInvalida(double codigoEmpresa) const;

  // Empties the inconsistency table (a failure there is ignored), then looks for a standing
  // closing that falls inside the period or closes a fiscal year the period overlaps.
  // When there is one, writes one finding naming that fiscal year (a failure of that insert
  // is ignored too) and answers true. A failure of the closing query propagates, and so
  // does a cancel of any of the three (StatementCancelled).
  bool VerificaEncerramentoExercicio(double codigoEmpresa, const QDate& dataInicial, const QDate& dataFinal) const;
  // The same, also giving the blocking fiscal year's identificador (left alone when the
  // answer is false): the posting run names it when the finding could not be written.
  bool VerificaEncerramentoExercicio(double codigoEmpresa, const QDate& dataInicial, const QDate& dataFinal,
                                     QString* identificador) const;

private:
  void emptyInconsistencies() const;
  void recordClosing(double codigoEmpresa, const QString& identificador) const;

  Database& db_;
};

}  // namespace tarvo
