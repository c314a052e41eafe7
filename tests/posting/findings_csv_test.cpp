// The findings as CSV, read back by Python's csv module as a spreadsheet user's tools would.
#include "CsvWriter.h"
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

TEST(CsvWriter, QuotesOnlyWhatNeedsQuotingAndPythonReadsEveryCellBack) {
  const QStringList tricky = {
      QStringLiteral("plain"), QStringLiteral("Padaria São João; filial"), QStringLiteral("diz \"não\""),
      QStringLiteral("linha 1\nlinha 2\r\nlinha 3"), QString(), QStringLiteral(" espaço "),
      QStringLiteral("\"")};
  EXPECT_EQ(CsvWriter::quoted(QStringLiteral("plain")), QStringLiteral("plain"));
  EXPECT_EQ(CsvWriter::quoted(QStringLiteral("a;b")), QStringLiteral("\"a;b\""));
  EXPECT_EQ(CsvWriter::quoted(QStringLiteral("diz \"x\"")), QStringLiteral("\"diz \"\"x\"\"\""));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("w.csv"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    CsvWriter w(f);
    w.writeRow({QStringLiteral("A"), QStringLiteral("B")});
    w.writeRow(tricky);
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "A;B\r\n"));
  EXPECT_EQ(bytes.count("\xEF\xBB\xBF"), 1);  // the mark only once, before the header

  const auto rows = readCsvWithPython(path);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  EXPECT_EQ(rows[1], tricky);
}

TEST(CsvWriter, TextThatASpreadsheetWouldRunAsAFormulaGetsALeadingApostrophe) {
  const struct {
    const char* text;
    const char* cell;
  } cases[] = {
      {"=HYPERLINK(\"http://x\";\"abrir\")", "'=HYPERLINK(\"http://x\";\"abrir\")"},
      {"+55 11 5555-0000", "'+55 11 5555-0000"},
      {"-2+3", "'-2+3"},
      {"@SOMA(A1:A2)", "'@SOMA(A1:A2)"},
      {"\t=1+1", "'\t=1+1"},
      {"\r=1+1", "'\r=1+1"},
      {"Conta 1.1 = caixa", "Conta 1.1 = caixa"},  // only the first character counts
      {"'já com apóstrofo", "'já com apóstrofo"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CsvWriter::textCell(QString::fromUtf8(c.text)), QString::fromUtf8(c.cell)) << c.text;
}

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
    if (key.isNull()) q.setNull(QStringLiteral("c"), ParamType::Float);
    else q.setFloat(QStringLiteral("c"), key.toDouble());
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
  EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Empresa"), QStringLiteral("Data"), QStringLiteral("Chave"),
                                  QStringLiteral("Espécie"), QStringLiteral("Documento"),
                                  QStringLiteral("Descrição")}));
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
  EXPECT_EQ(rows[1], (QStringList{QStringLiteral("-1"), QStringLiteral("10/03/2025"), QStringLiteral("-7"),
                                  QStringLiteral("'=1+1"), QStringLiteral("'-5"),
                                  QStringLiteral("'@SOMA(A1:A9) e mais")}));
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
