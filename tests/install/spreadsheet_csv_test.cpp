// The CSV files of tarvo-post as a spreadsheet in the user's language opens them: LibreOffice
// headless imports them under that language's locale, as opening the file there would, and
// saves a flat OpenDocument sheet, whose cells say what LibreOffice took each one for (a date
// and which day, a number and which value, or a text).
#include "CsvReadBack.h"
#include "InstallTestSupport.h"
#include "TestEnvironment.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <vector>

using namespace tarvo::test;

namespace {

struct Cell {
  QString type;   // office:value-type: "date", "float", "string"; empty for an empty cell
  QString value;  // office:date-value or office:value
  QString text;
};
using Sheet = std::vector<std::vector<Cell>>;

// The first table of a flat OpenDocument sheet, row by row; repeated cells spelled out, the
// empty ones that only pad a row to the sheet's width left out, as are rows of empty cells.
Sheet readFlatSheet(const QString& path) {
  Sheet sheet;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no sheet at " << path.toStdString();
    return sheet;
  }
  QXmlStreamReader xml(&file);
  bool inTable = false;
  qsizetype emptyCells = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isEndElement() && xml.qualifiedName() == QLatin1String("table:table")) break;
    if (!xml.isStartElement()) continue;
    const QStringView name = xml.qualifiedName();
    if (name == QLatin1String("table:table")) inTable = true;
    if (!inTable) continue;
    if (name == QLatin1String("table:table-row")) {
      sheet.emplace_back();
      emptyCells = 0;
    } else if (name == QLatin1String("table:table-cell") || name == QLatin1String("table:covered-table-cell")) {
      const auto a = xml.attributes();
      Cell cell{a.value(QLatin1String("office:value-type")).toString(),
                a.hasAttribute(QLatin1String("office:date-value")) ? a.value(QLatin1String("office:date-value")).toString()
                                                                   : a.value(QLatin1String("office:value")).toString(),
                {}};
      const int repeated = qMax(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
      // The cell's paragraphs, up to its end.
      while (!(xml.isEndElement() && xml.qualifiedName() == name) && !xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) cell.text += xml.text();
      }
      if (sheet.empty()) continue;
      if (cell.type.isEmpty() && cell.text.isEmpty()) {
        emptyCells += repeated;  // kept only when a cell with something follows
        continue;
      }
      for (; emptyCells > 0; --emptyCells) sheet.back().push_back({});
      for (int i = 0; i < repeated; ++i) sheet.back().push_back(cell);
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  while (!sheet.empty() && sheet.back().empty()) sheet.pop_back();
  return sheet;
}

// The CSV file as LibreOffice opens it under the locale: UTF-8, ";" between cells, '"' around
// texts, the cells' types guessed as the import dialog guesses them by default.
Sheet openedBySpreadsheet(const QString& csv, const QString& locale, const QString& workDir) {
  QProcessEnvironment env = bareEnvironment();
  env.insert(QStringLiteral("LC_ALL"), locale);
  env.insert(QStringLiteral("LANG"), locale);
  env.insert(QStringLiteral("HOME"), workDir);
  const QString out = workDir + QStringLiteral("/sheet");
  const Ran office = runProgram(
      QStringLiteral("soffice"),
      {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(workDir + QStringLiteral("/profile")).toString(),
       QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--infilter=CSV:59,34,76,1"),
       QStringLiteral("--convert-to"), QStringLiteral("fods"), QStringLiteral("--outdir"), out, csv},
      env, workDir, 180000);
  EXPECT_EQ(office.exitCode, 0) << office.out.toStdString() << office.err.toStdString();
  return readFlatSheet(out + u'/' + QFileInfo(csv).completeBaseName() + QStringLiteral(".fods"));
}

double amountIn(const QString& text, QChar decimal) {
  bool ok = false;
  const double value = QString(text).replace(decimal, u'.').toDouble(&ok);
  EXPECT_TRUE(ok && !text.contains(decimal == u'.' ? u',' : u'.')) << text.toStdString();
  return value;
}

class SpreadsheetCsv : public ::testing::Test {
protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
      FAIL() << "LibreOffice is not installed (scripts/setup installs libreoffice-calc-nogui)";
  }
};

// The demo's company 3 in March 2025: one finding, two accounts in the preview. The files in
// English are read right by an English spreadsheet, the Spanish ones by a Spanish one, the
// Portuguese ones by a Brazilian one;
// the Portuguese files in the English spreadsheet are read wrong (06/03/2025 as 3 June,
// "2000,00" as a text), which is why outside Portuguese the dates are ISO 8601.
TEST_F(SpreadsheetCsv, DatesAndAmountsAreReadAsTheCommandWroteThemInTheLanguagesSpreadsheet) {
  const struct {
    const char* language;
    const char* locale;
    const char* dateFormat;
    QChar decimal;
    bool readRight;
  } cases[] = {
      {"3", "en_US.UTF-8", "yyyy-MM-dd", u'.', true},
      {"2", "es_ES.UTF-8", "yyyy-MM-dd", u',', true},
      {"1", "pt_BR.UTF-8", "dd/MM/yyyy", u',', true},
      {"1", "en_US.UTF-8", "dd/MM/yyyy", u',', false},
  };
  const PgConnPtr serial = holdDemoDatabase();  // the simulation records its run
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " in " + c.locale);
    QTemporaryDir dir;
    const QString findingsCsv = dir.filePath(QStringLiteral("inconsistencias.csv"));
    const QString previewCsv = dir.filePath(QStringLiteral("previa.csv"));
    QProcessEnvironment env = bareEnvironment();
    for (const char* name : {"PGHOST", "PGPORT", "PGDATABASE"})
      env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    env.insert(QStringLiteral("PGUSER"), QStringLiteral("tarvo_demo"));
    env.insert(QStringLiteral("TARVO_ROLE_PASSWORD"), QLatin1String(kRolePassword));
    const Ran post = runProgram(
        QStringLiteral(TARVO_POST_EXE),
        {QStringLiteral("--language"), QLatin1String(c.language), QStringLiteral("--company"), QStringLiteral("3"),
         QStringLiteral("--from"), QStringLiteral("01/03/2025"), QStringLiteral("--to"), QStringLiteral("31/03/2025"),
         QStringLiteral("--simulate"), QStringLiteral("--json"), QStringLiteral("--findings-csv"), findingsCsv,
         QStringLiteral("--preview-csv"), previewCsv},
        env);
    ASSERT_EQ(post.exitCode, 0) << post.err.toStdString();
    const QJsonObject summary = QJsonDocument::fromJson(post.out.toUtf8()).object();
    ASSERT_EQ(summary.value(QStringLiteral("outcome")).toString(), QStringLiteral("simulated")) << post.out.toStdString();

    // Findings: the date column, each the day of its document's movement in the database.
    const auto findings = readCsvWithPython(findingsCsv);
    ASSERT_GE(findings.size(), 2u);
    const Sheet findingsSheet = openedBySpreadsheet(findingsCsv, QLatin1String(c.locale), dir.path());
    ASSERT_EQ(findingsSheet.size(), findings.size());
    int datesMisread = 0;
    for (size_t r = 1; r < findings.size(); ++r) {
      SCOPED_TRACE("findings row " + std::to_string(r));
      ASSERT_GE(findings[r].size(), 3);
      ASSERT_GE(findingsSheet[r].size(), 3u);
      const QString day = QString::fromStdString(scalarRaw(
          connectRaw().get(), "select string_agg(distinct to_char(data, 'YYYY-MM-DD'), ',') from tarvo_fis.movimento "
                              "where codigo_empresa = 3 and chave = " + std::to_string(findings[r][2].toLongLong())));
      ASSERT_TRUE(QDate::fromString(day, Qt::ISODate).isValid()) << day.toStdString();
      EXPECT_EQ(QDate::fromString(findings[r][1], QLatin1String(c.dateFormat)).toString(Qt::ISODate), day)
          << findings[r][1].toStdString();
      const Cell& cell = findingsSheet[r][1];
      const bool right = cell.type == QLatin1String("date") && cell.value == day;
      if (c.readRight) {
        EXPECT_TRUE(right) << findings[r][1].toStdString() << " read as " << cell.type.toStdString() << " "
                           << cell.value.toStdString() << cell.text.toStdString();
      }
      datesMisread += right ? 0 : 1;
      EXPECT_EQ(findingsSheet[r][0].type, QStringLiteral("float"));
      EXPECT_EQ(findingsSheet[r][0].value, QStringLiteral("3"));
    }
    if (!c.readRight) {
      EXPECT_GT(datesMisread, 0) << "the Portuguese dates read right in an English spreadsheet";
    }

    // Preview: debit, credit and net of each account, the amounts the summary gives.
    QHash<QString, QJsonObject> accounts;
    for (const QJsonValue& a : summary.value(QStringLiteral("preview")).toObject().value(QStringLiteral("accounts")).toArray())
      accounts.insert(QString::number(a.toObject().value(QStringLiteral("account")).toInteger()), a.toObject());
    const auto preview = readCsvWithPython(previewCsv);
    ASSERT_GE(preview.size(), 2u);
    ASSERT_EQ(qsizetype(preview.size()) - 1, accounts.size());
    const Sheet previewSheet = openedBySpreadsheet(previewCsv, QLatin1String(c.locale), dir.path());
    ASSERT_EQ(previewSheet.size(), preview.size());
    int amountsMisread = 0;
    for (size_t r = 1; r < preview.size(); ++r) {
      SCOPED_TRACE("preview row " + std::to_string(r));
      ASSERT_EQ(preview[r].size(), 6);
      ASSERT_EQ(previewSheet[r].size(), 6u);
      const QJsonObject account = accounts.value(preview[r][0]);
      ASSERT_FALSE(account.isEmpty()) << preview[r][0].toStdString();
      const char* keys[] = {"debit", "credit", "net"};
      for (int k = 0; k < 3; ++k) {
        const double amount = account.value(QLatin1String(keys[k])).toDouble();
        EXPECT_DOUBLE_EQ(amountIn(preview[r][3 + k], c.decimal), amount) << keys[k];
        const Cell& cell = previewSheet[r][3 + k];
        const bool right = cell.type == QLatin1String("float") && cell.value.toDouble() == amount;
        if (c.readRight) {
          EXPECT_TRUE(right) << keys[k] << " " << preview[r][3 + k].toStdString() << " read as "
                             << cell.type.toStdString() << " " << cell.value.toStdString();
        }
        amountsMisread += right ? 0 : 1;
      }
    }
    if (!c.readRight) {
      EXPECT_GT(amountsMisread, 0) << "the Portuguese amounts read right in an English spreadsheet";
    }
  }
}

}  // namespace
