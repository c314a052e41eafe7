// The findings files (the CSV and the report's PDF) under faults: a target that is not a
// regular file, a device that fills up part-way, and the fonts the report draws with.
#include "Database.h"
#include "FindingsCsvExport.h"
#include "FindingsTable.h"
#include "GeneratedEntryTotals.h"
#include "InconsistencyReport.h"
#include "LanguageTranslation.h"
#include "PreviewReport.h"
#include "Query.h"
#include "TableCsvExport.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QIODevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace tarvo;

namespace {

// Takes `room` bytes, then fails as a full disk does.
class FullDevice : public QIODevice {
public:
  explicit FullDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }
  QByteArray written;

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    const qint64 n = std::min(size, room_ - qint64(written.size()));
    if (n <= 0) {
      setErrorString(QStringLiteral("sem espaço no dispositivo de teste"));
      return -1;
    }
    written.append(data, n);
    return n;
  }

private:
  qint64 room_;
};

// The file type of a path as stat sees it (without following a link), 0 when there is none.
mode_t fileType(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

class FindingsFiles : public ::testing::Test {
protected:
  void SetUp() override {
    db_ = std::make_unique<Database>(QStringLiteral("Data_Base"));
    run("delete from tarvo_fis.inconsistencia_contabilizacao");
    // Enough rows for a PDF of a few pages and a CSV of several blocks.
    run("insert into tarvo_fis.inconsistencia_contabilizacao (codigo_empresa, chave, especie, documento, data, "
        "descricao_erro) select 1, 900000 + g, 'NF-e', 'DOC ' || g, date '2025-03-01' + (g % 28), "
        "'Documento ' || g || ' sem regra contábil para a operação de venda.' from generate_series(1, 300) g");
    findings_ = std::make_unique<Query>(*db_);
    findings_->setSql(FindingsTable::statementLines());
    findings_->open();
  }
  void TearDown() override {
    findings_.reset();
    run("delete from tarvo_fis.inconsistencia_contabilizacao");
    db_.reset();
  }
  void run(const char* sql) {
    Query q(*db_);
    q.setSql({QString::fromUtf8(sql)});
    q.execute();
  }

  struct Writer {
    const char* name;
    std::function<void(Query&, const QString&)> toPath;
    std::function<void(Query&, QIODevice&)> toDevice;
  };
  static std::vector<Writer> writers() {
    return {
        {"csv", [](Query& q, const QString& path) { FindingsCsvExport::write(q, path); },
         [](Query& q, QIODevice& out) { FindingsCsvExport::write(q, out); }},
        {"pdf",
         [](Query& q, const QString& path) {
           InconsistencyReport::writePdf(path, QStringLiteral("EMPRESA"), QStringLiteral("01/03/2025 a 31/03/2025"), q);
         },
         [](Query& q, QIODevice& out) {
           InconsistencyReport::writePdf(out, QStringLiteral("EMPRESA"), QStringLiteral("01/03/2025 a 31/03/2025"), q);
         }},
    };
  }

  std::unique_ptr<Database> db_;
  std::unique_ptr<Query> findings_;
};

TEST_F(FindingsFiles, ATargetThatIsNotARegularFileIsRefusedBeforeAnythingIsWrittenAndStaysAsItWas) {
  const struct {
    const char* name;
    mode_t type;
    std::function<bool(const QString&)> make;  // false: cannot be made here (skipped)
  } targets[] = {
      {"fila", S_IFIFO, [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; }},
      {"pasta", S_IFDIR, [](const QString& p) { return QDir().mkdir(p); }},
      // A device node as a cron job run by root could be pointed at (the numbers of /dev/null).
      {"dispositivo", S_IFCHR,
       [](const QString& p) { return ::mknod(QFile::encodeName(p).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
  };
  for (const Writer& writer : writers()) {
    for (const auto& target : targets) {
      SCOPED_TRACE(std::string(writer.name) + " -> " + target.name);
      QTemporaryDir dir;
      const QString path = dir.filePath(QString::fromLatin1(target.name));
      if (!target.make(path)) {
        // Only root makes device nodes (as the suite runs in CI); elsewhere that row is left out.
        if (target.type == S_IFCHR && ::geteuid() != 0) continue;
        ADD_FAILURE() << "cannot make the " << target.name << " here";
        continue;
      }
      try {
        writer.toPath(*findings_, path);
        ADD_FAILURE() << "written without an error";
      } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
      }
      EXPECT_EQ(fileType(path), target.type);
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                QStringList{QString::fromLatin1(target.name)});  // nothing written beside it
    }
  }
}

TEST_F(FindingsFiles, ADeviceThatFillsUpPartWayFailsTheWriteWithItsReason) {
  for (const Writer& writer : writers()) {
    for (const qint64 room : {qint64(0), qint64(100), qint64(20000)}) {
      SCOPED_TRACE(std::string(writer.name) + " with room for " + std::to_string(room) + " bytes");
      FullDevice full(room);
      try {
        writer.toDevice(*findings_, full);
        ADD_FAILURE() << "no error although only " << room << " bytes went out";
      } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("sem espaço no dispositivo de teste")))
            << e.what();
      }
      EXPECT_LE(full.written.size(), room);
    }
    // With room enough, the same writer succeeds: the failure above was the device's.
    FullDevice roomy(1 << 24);
    EXPECT_NO_THROW(writer.toDevice(*findings_, roomy)) << writer.name;
    EXPECT_GT(roomy.written.size(), 20000) << writer.name;
  }
}

// The findings and the preview's accounts go out through the same export: amounts as
// spreadsheets read them, and the query's cursor back on its first row whether the device
// failed half way or took everything.
TEST_F(FindingsFiles, BothTablesLeaveTheirQueryOnItsFirstRowWhateverTheDeviceDid) {
  Query accounts(*db_);
  accounts.setSql({QStringLiteral(
      "select 970000 + n as codigo_conta_contabil, '1.' || n as classificacao, '=CONTA ' || n as descricao_conta, "
      "n * 1000.5 as debito, 0.25 as credito, n * 1000.5 - 0.25 as saldo from generate_series(1, 300) n order by n")});
  accounts.open();
  const struct {
    const char* name;
    Query& rows;
    QList<ReportColumn> columns;
    QString firstField;
  } tables[] = {
      {"findings", *findings_, FindingsTable::columns(), QStringLiteral("CHAVE")},
      {"accounts", accounts, GeneratedEntryTotals::accountColumns(), QStringLiteral("CODIGO_CONTA_CONTABIL")},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    t.rows.moveTo(0);
    const QString first = t.rows.field(t.firstField).asString();
    for (const qint64 room : {qint64(0), qint64(2000), qint64(1) << 24}) {
      t.rows.moveTo(7);
      FullDevice device(room);
      try {
        EXPECT_EQ(TableCsvExport::write(t.rows, t.columns, device), 300) << room;
      } catch (const std::runtime_error& e) {
        EXPECT_LT(room, qint64(1) << 24) << e.what();
      }
      EXPECT_EQ(t.rows.field(t.firstField).asString(), first) << room;
      EXPECT_FALSE(t.rows.eof()) << room;
    }
  }
  FullDevice out(1 << 24);
  TableCsvExport::write(accounts, GeneratedEntryTotals::accountColumns(), out);
  // Bytes as the source spells them (UTF-8), after the byte-order mark.
  EXPECT_TRUE(
      out.written.startsWith("\xEF\xBB\xBF"
                             "Conta;Classificação;Descrição;Débito;Crédito;Saldo\r\n"
                             "970001;1.1;'=CONTA 1;1000,50;0,25;1000,25\r\n"
                             "970002;1.2;'=CONTA 2;2001,00;0,25;2000,75\r\n"))
      << out.written.left(200).toStdString();
}

TEST_F(FindingsFiles, ARegularTargetIsReplacedWholeAndNothingIsLeftBesideIt) {
  for (const Writer& writer : writers()) {
    SCOPED_TRACE(writer.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("achados"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(1 << 20, 'v'));  // longer than the new file: nothing of it may stay
    old.close();
    writer.toPath(*findings_, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_LT(bytes.size(), 1 << 20);
    EXPECT_FALSE(bytes.contains("vvvv"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"achados"});
  }
}

TEST(ReportFonts, ArialResolvesToArialOrLiberationSansWithEveryGlyphTheReportPrints) {
  // The machine's fonts (fonts-liberation, installed by scripts/setup); the missing case runs
  // tarvo-post under an empty font configuration (tests/host).
  EXPECT_EQ(InconsistencyReport::fontProblem(), QString());
  const QString family = QFontInfo(QFont(QStringLiteral("Arial"))).family();
  EXPECT_TRUE(family == QStringLiteral("Arial") || family == QStringLiteral("Liberation Sans")) << family.toStdString();
}

// Each report says which one cannot be drawn, in the user's language, in the words it always
// used: the shared check takes the report's name as a text of its own.
TEST(ReportFonts, EachReportNamesItselfWhenItsFontsAreMissingInEveryLanguage) {
  const BandedReport::FontCheck noFont{false, QStringLiteral("DejaVu Sans"), QString()};
  const BandedReport::FontCheck noGlyphs{true, QStringLiteral("Liberation Sans"), QString::fromUtf8("ẞ")};
  const struct {
    int language;
    const char *inconsistencyNoFont, *inconsistencyNoGlyphs, *previewNoFont, *previewNoGlyphs;
  } cases[] = {
      {1,
       "Não é possível gerar o relatório de inconsistências: a fonte \"Arial\" e a sua substituta \"Liberation Sans\" não estão instaladas, e sem elas o texto sairia como caixas ou com outras medidas. Instale o pacote fonts-liberation (apt-get install fonts-liberation).",
       "Não é possível gerar o relatório de inconsistências: a fonte \"Liberation Sans\" não tem os caracteres \"ẞ\", que sairiam como caixas. Instale o pacote fonts-liberation (apt-get install fonts-liberation).",
       "Não é possível gerar o relatório da prévia do movimento: a fonte \"Arial\" e a sua substituta \"Liberation Sans\" não estão instaladas, e sem elas o texto sairia como caixas ou com outras medidas. Instale o pacote fonts-liberation (apt-get install fonts-liberation).",
       "Não é possível gerar o relatório da prévia do movimento: a fonte \"Liberation Sans\" não tem os caracteres \"ẞ\", que sairiam como caixas. Instale o pacote fonts-liberation (apt-get install fonts-liberation)."},
      {2,
       "No es posible generar el informe de inconsistencias: la fuente \"Arial\" y su sustituta \"Liberation Sans\" no están instaladas, y sin ellas el texto saldría como cajas o con otras medidas. Instale el paquete fonts-liberation (apt-get install fonts-liberation).",
       "No es posible generar el informe de inconsistencias: la fuente \"Liberation Sans\" no tiene los caracteres \"ẞ\", que saldrían como cajas. Instale el paquete fonts-liberation (apt-get install fonts-liberation).",
       "No es posible generar el informe de la vista previa del movimiento: la fuente \"Arial\" y su sustituta \"Liberation Sans\" no están instaladas, y sin ellas el texto saldría como cajas o con otras medidas. Instale el paquete fonts-liberation (apt-get install fonts-liberation).",
       "No es posible generar el informe de la vista previa del movimiento: la fuente \"Liberation Sans\" no tiene los caracteres \"ẞ\", que saldrían como cajas. Instale el paquete fonts-liberation (apt-get install fonts-liberation)."},
      {3,
       "The inconsistency report cannot be produced: the font \"Arial\" and its substitute \"Liberation Sans\" are not installed, and without them the text would come out as boxes or with other measures. Install the package fonts-liberation (apt-get install fonts-liberation).",
       "The inconsistency report cannot be produced: the font \"Liberation Sans\" lacks the characters \"ẞ\", which would come out as boxes. Install the package fonts-liberation (apt-get install fonts-liberation).",
       "The movement preview report cannot be produced: the font \"Arial\" and its substitute \"Liberation Sans\" are not installed, and without them the text would come out as boxes or with other measures. Install the package fonts-liberation (apt-get install fonts-liberation).",
       "The movement preview report cannot be produced: the font \"Liberation Sans\" lacks the characters \"ẞ\", which would come out as boxes. Install the package fonts-liberation (apt-get install fonts-liberation)."},
  };
  for (const auto& c : cases) {
    LanguageTranslation translation;
    translation.apply(c.language);
    EXPECT_EQ(InconsistencyReport::fontProblem(noFont), QString::fromUtf8(c.inconsistencyNoFont)) << c.language;
    EXPECT_EQ(InconsistencyReport::fontProblem(noGlyphs), QString::fromUtf8(c.inconsistencyNoGlyphs)) << c.language;
    EXPECT_EQ(PreviewReport::fontProblem(noFont), QString::fromUtf8(c.previewNoFont)) << c.language;
    EXPECT_EQ(PreviewReport::fontProblem(noGlyphs), QString::fromUtf8(c.previewNoGlyphs)) << c.language;
    EXPECT_EQ(InconsistencyReport::fontProblem(BandedReport::FontCheck{}), QString()) << c.language;
    EXPECT_EQ(PreviewReport::fontProblem(BandedReport::FontCheck{}), QString()) << c.language;
  }
}

}  // namespace
