#include "FindingsCsvExport.h"

#include "ApplicationContext.h"
#include "CsvWriter.h"
#include "Query.h"

#include <QDateTime>
#include <QSaveFile>
#include <stdexcept>

namespace tarvo {

namespace {

struct Column {
  const char* header;
  const char* field;
};

const Column kColumns[] = {
    {"Empresa", "CODIGO_EMPRESA"}, {"Data", "DATA"},           {"Chave", "CHAVE"},
    {"Espécie", "ESPECIE"},        {"Documento", "DOCUMENTO"}, {"Descrição", "DESCRICAO_ERRO"},
};

QString cellText(const Field& f) {
  if (f.isNull()) return {};
  const QVariant v = f.value();
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(ApplicationContext::dateFormat());
  if (v.typeId() == QMetaType::QDateTime) {
    const QDateTime dt = v.toDateTime();
    const QString day = dt.date().toString(ApplicationContext::dateFormat());
    return dt.time() == QTime(0, 0) ? day : day + dt.time().toString(QStringLiteral(" HH:mm:ss"));
  }
  return f.asString();
}

[[noreturn]] void fail(const QString& path, const QString& reason) {
  throw std::runtime_error(
      QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, reason).toStdString());
}

}

int FindingsCsvExport::write(Query& findings, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) fail(path, file.errorString());
  int rows = 0;
  try {
    CsvWriter csv(file);
    QStringList header;
    for (const Column& c : kColumns) header << QString::fromUtf8(c.header);
    csv.writeRow(header);
    for (int row = 0; row < findings.recordCount(); ++row) {
      findings.moveTo(row);
      QStringList cells;
      for (const Column& c : kColumns) cells << cellText(findings.field(QString::fromLatin1(c.field)));
      csv.writeRow(cells);
      ++rows;
    }
  } catch (const std::runtime_error& e) {
    file.cancelWriting();
    findings.first();
    fail(path, QString::fromUtf8(e.what()));
  }
  findings.first();
  if (!file.commit()) fail(path, file.errorString());
  return rows;
}

}
