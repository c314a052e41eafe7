// The structure re-validation over the demo chart of company 2, as the window's worker and the
// batch command run it: the root query, then one committed routine call per root, a top-level
// invalid account among them.
#include "ChartStructureRevalidation.h"
#include "Database.h"
#include "Query.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvo;
using namespace tarvo::test;

namespace {

constexpr double kCompany = 2;

class ChartRevalidationTest : public testing::Test {
protected:
  // Every root commits, so the demo chart's marks are put back afterwards; no other program
  // reads the demo database meanwhile.
  void SetUp() override {
    lock_ = holdDemoDatabase();
    raw_ = connectRaw();
    marks_ = scalarRaw(raw_.get(),
                       "select string_agg(codigo_conta_contabil || ':' || estrutura_valida, ',' "
                       "order by codigo_conta_contabil) from tarvo_fis.conta_contabil "
                       "where codigo_empresa = 2");
  }
  void TearDown() override {
    execRaw(raw_.get(),
            "update tarvo_fis.conta_contabil c set estrutura_valida = split_part(m, ':', 2)::numeric "
            "from unnest(string_to_array('" +
                marks_ +
                "', ',')) m "
                "where c.codigo_conta_contabil = split_part(m, ':', 1)::numeric");
  }

  QStringList column(const QString& sql) {
    Query q(db_);
    q.setSql({sql});
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next()) values << q.field(0).asString();
    return values;
  }

  Database db_;
  PgConnPtr lock_;
  PgConnPtr raw_;
  std::string marks_;
};

TEST_F(ChartRevalidationTest, EveryRootOfTheDemoChartIsRevalidatedTheTopLevelOneIncluded) {
  QStringList roots;
  QStringList failures;
  int found = -1;
  int lastDone = 0;
  ChartStructureRevalidation::Observer observer;
  observer.rootsFound = [&](int total) { found = total; };
  observer.rootFailed = [&](const ChartStructureRevalidation::Root& root, const QString& message) {
    failures << root.classification + QStringLiteral(": ") + message;
  };
  observer.rootDone = [&](int done, int, const ChartStructureRevalidation::Root& root) {
    roots << root.classification;
    lastDone = done;
  };
  const auto result = ChartStructureRevalidation(db_).run(kCompany, observer);

  EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
  EXPECT_EQ(roots, (QStringList{"4", "3.1.01", "2.1", "1.2.01", "1.2", "1.1.01", "1.1"}));
  EXPECT_EQ(found, 7);
  EXPECT_EQ(result.total, 7);
  EXPECT_EQ(lastDone, 7);
  EXPECT_FALSE(result.stopped);
  EXPECT_EQ(column(QStringLiteral("select chave from tarvo_fis.inconsistencia_contabilizacao order by chave")),
            (QStringList{"205", "213", "215", "218"}));
  EXPECT_EQ(column(QStringLiteral("select descricao_erro from tarvo_fis.inconsistencia_contabilizacao "
                                  "where chave = 218")),
            QStringList{QStringLiteral("Conta 4 - DESPESAS: nível 2 informado não corresponde à "
                                       "classificação 4, que tem 1 nível(is).")});
  // What stays invalid is the root query's answer the next time.
  EXPECT_EQ(scalarRaw(raw_.get(),
                      "select string_agg(classificacao, ' ' order by classificacao) "
                      "from tarvo_fis.conta_contabil where codigo_empresa = 2 "
                      "and estrutura_valida = 0 and ativa = 1"),
            "1.1.1.1 1.2.01 3.1.01.001 4");
}

}  // namespace
