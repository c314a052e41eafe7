// The findings as CSV, read back by Python's csv module as a spreadsheet user's tools would.
#include "Database.h"
#include "FindingsCsvExport.h"
#include "FindingsTable.h"
#include "Query.h"
#include "CsvReadBack.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;
using tarvo::test::readCsvWithPython;

namespace {

class FindingsCsvExportTest : public ::testing::Test {
protected:
  void SetUp() override {
    db_ = std::make_unique<Database>(QStringLiteral("Data_Base"));
    run({QStringLiteral("delete from tarvo_fis.inconsistencia_contabilizacao")});
  }
  void TearDown() override {
    run({QStringLiteral("delete from tarvo_fis.inconsistencia_contabilizacao")});
    db_.reset();
  }
  void run(const QStringList& sql) {
    Query q(*db_);
    q.setSql(sql);
    q.execute();
  }
  void addFinding(double company, const QDate& date, const QVariant& key, const QString& species,
                  const QString& document, const QString& description) {
    Query q(*db_);
    q.setSql({QStringLiteral("insert into tarvo_fis.inconsistencia_contabilizacao"),
              QStringLiteral("(codigo_empresa, chave, especie, documento, data, descricao_erro)"),
              QStringLiteral("values (:e, :c, :s, :d, :dt, :m)")});
    q.setFloat(QStringLiteral("e"), company);
    if (key.isNull())
      q.setNull(QStringLiteral("c"), ParamType::Float);
    else
      q.setFloat(QStringLiteral("c"), key.toDouble());
    q.setString(QStringLiteral("s"), species);
    q.setString(QStringLiteral("d"), document);
    q.setDateTime(QStringLiteral("dt"), QDateTime(date, QTime(0, 0)));
    q.setString(QStringLiteral("m"), description);
    q.execute();
  }
  std::unique_ptr<Database> db_;
};

TEST_F(FindingsCsvExportTest, EveryRowWithTheWholeDescriptionInTheViewersOrder) {
  const QString longText = QString(300, u'x') + QStringLiteral(" fim");
  addFinding(2, QDate(2025, 3, 10), 5001, QStringLiteral("NF"), QStringLiteral("12;A"),
             QStringLiteral("Conta \"1.1.01.001\" - Caixa; inválida\nsegunda linha"));
  addFinding(1, QDate(2025, 3, 2), QVariant(), QString(), QStringLiteral("2023"), longText);
  addFinding(1, QDate(2025, 3, 10), 1002, QStringLiteral("CF"), QStringLiteral("çãé"),
             QStringLiteral("Documento desbalanceado: débitos de 500,00 e créditos de 450,00."));

  Query findings(*db_);
  findings.setSql(FindingsTable::statementLines());
  findings.open();
  findings.moveTo(2);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("achados.csv"));
  EXPECT_EQ(FindingsCsvExport::write(findings, path), 3);
  EXPECT_EQ(findings.currentRow(), 0);

  const auto rows = readCsvWithPython(path);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            (QStringList{QStringLiteral("Empresa"), QStringLiteral("Data"), QStringLiteral("Chave"),
                         QStringLiteral("Espécie"), QStringLiteral("Documento"), QStringLiteral("Descrição")}));
  EXPECT_EQ(rows[1], (QStringList{QStringLiteral("1"), QStringLiteral("02/03/2025"), QString(), QString(),
                                  QStringLiteral("2023"), longText}));
  EXPECT_EQ(rows[2], (QStringList{QStringLiteral("1"), QStringLiteral("10/03/2025"), QStringLiteral("1002"),
                                  QStringLiteral("CF"), QStringLiteral("çãé"),
                                  QStringLiteral("Documento desbalanceado: débitos de 500,00 e créditos de 450,00.")}));
  EXPECT_EQ(rows[3], (QStringList{QStringLiteral("2"), QStringLiteral("10/03/2025"), QStringLiteral("5001"),
                                  QStringLiteral("NF"), QStringLiteral("12;A"),
                                  QStringLiteral("Conta \"1.1.01.001\" - Caixa; inválida\nsegunda linha")}));
}

TEST_F(FindingsCsvExportTest, TextCellsAreNeutralisedNumbersAndDatesAreNot) {
  // A negative company code and a formula-like text in every text column.
  addFinding(-1, QDate(2025, 3, 10), -7, QStringLiteral("=1+1"), QStringLiteral("-5"),
             QStringLiteral("@SOMA(A1:A9) e mais"));
  Query findings(*db_);
  findings.setSql(FindingsTable::statementLines());
  findings.open();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("formulas.csv"));
  ASSERT_EQ(FindingsCsvExport::write(findings, path), 1);
  const auto rows = readCsvWithPython(path);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1],
            (QStringList{QStringLiteral("-1"), QStringLiteral("10/03/2025"), QStringLiteral("-7"),
                         QStringLiteral("'=1+1"), QStringLiteral("'-5"), QStringLiteral("'@SOMA(A1:A9) e mais")}));
}

TEST_F(FindingsCsvExportTest, AnEmptyTableGivesTheHeaderAloneAndAnUnwritablePathAClearError) {
  Query findings(*db_);
  findings.setSql(FindingsTable::statementLines());
  findings.open();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("vazio.csv"));
  EXPECT_EQ(FindingsCsvExport::write(findings, path), 0);
  EXPECT_EQ(readCsvWithPython(path).size(), 1u);

  try {
    FindingsCsvExport::write(findings, dir.filePath(QStringLiteral("nao/existe/a.csv")));
    FAIL() << "no error for a folder that does not exist";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("a pasta não existe"))) << e.what();
  }
}

}
