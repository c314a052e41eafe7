// CSV as spreadsheets open it, read back by Python's csv module as a spreadsheet user's tools would.
#include "CsvWriter.h"
#include "CsvReadBack.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;
using tarvo::test::readCsvWithPython;

namespace {

TEST(CsvWriter, QuotesOnlyWhatNeedsQuotingAndPythonReadsEveryCellBack) {
  const QStringList tricky = {QStringLiteral("plain"),
                              QStringLiteral("Padaria São João; filial"),
                              QStringLiteral("diz \"não\""),
                              QStringLiteral("linha 1\nlinha 2\r\nlinha 3"),
                              QString(),
                              QStringLiteral(" espaço "),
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
  EXPECT_TRUE(
      bytes.startsWith("\xEF\xBB\xBF"
                       "A;B\r\n"));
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

}  // namespace
