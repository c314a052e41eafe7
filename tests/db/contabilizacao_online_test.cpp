// The online posting: failures carry CTB_ONLINE and leave findings that grava_inconsistencia
// writes and zera_inconsistencia discards, even though the failing transaction rolled back.
#include "PgSession.h"

#include <gtest/gtest.h>

using tarvo::test::Param;
using tarvo::test::PgSession;

namespace {

const char* kOnline = "CALL tarvo_fis.pkg_contabilizacao_online$contabiliza_documento($1)";
const char* kGrava = "CALL tarvo_fis.pkg_inconsistencia_contabil$grava_inconsistencia()";
const char* kZera = "CALL tarvo_fis.pkg_inconsistencia_contabil$zera_inconsistencia()";

class ContabilizacaoOnline : public ::testing::Test {
protected:
  void TearDown() override {
    db.exec(kZera);
    db.exec("DELETE FROM tarvo_fis.inconsistencia_contabilizacao");
  }
  std::vector<std::string> chavesGravadas() {
    return db.column("select chave::text from tarvo_fis.inconsistencia_contabilizacao order by chave");
  }
  PgSession db;
};

TEST_F(ContabilizacaoOnline, AFailureCarriesTheMarkerAndItsFindingsSurviveTheRollback) {
  auto falha = db.failureOf(kOnline, {Param::number("1005")});
  ASSERT_TRUE(falha.has_value());
  EXPECT_NE(falha->message.find("CTB_ONLINE"), std::string::npos) << falha->message;
  EXPECT_TRUE(chavesGravadas().empty());
  db.exec(kGrava);
  EXPECT_EQ(db.rows("select chave::text, descricao_erro from tarvo_fis.inconsistencia_contabilizacao"),
            (std::vector<tarvo::test::Row>{{"1005",
                                            "Não existe regra contábil para a origem 9 - "
                                            "Integração Externa e a operação 12 - Integração - título."}}));
}

TEST_F(ContabilizacaoOnline, InsideAnOpenTransactionTheFindingsSurviveItsRollbackToo) {
  db.exec("BEGIN");
  ASSERT_TRUE(db.failureOf(kOnline, {Param::number("1002")}).has_value());
  db.exec("ROLLBACK");
  db.exec(kGrava);
  EXPECT_EQ(chavesGravadas(), std::vector<std::string>{"1002"});
}

TEST_F(ContabilizacaoOnline, ZeraDiscardsThePendingFindings) {
  ASSERT_TRUE(db.failureOf(kOnline, {Param::number("1006")}).has_value());
  db.exec(kZera);
  db.exec(kGrava);
  EXPECT_TRUE(chavesGravadas().empty());
}

TEST_F(ContabilizacaoOnline, ALaterFailureReplacesTheEarlierFindings) {
  ASSERT_TRUE(db.failureOf(kOnline, {Param::number("1005")}).has_value());
  ASSERT_TRUE(db.failureOf(kOnline, {Param::number("1007")}).has_value());
  db.exec(kGrava);
  EXPECT_EQ(chavesGravadas(), std::vector<std::string>{"1007"});
}

TEST_F(ContabilizacaoOnline, DiscardingAndFailingInOneTransactionDoesNotWaitOnItself) {
  ASSERT_TRUE(db.failureOf(kOnline, {Param::number("1005")}).has_value());
  db.exec("BEGIN");
  db.exec(kZera);
  auto falha = db.failureOf(kOnline, {Param::number("1002")});
  db.exec("ROLLBACK");
  ASSERT_TRUE(falha.has_value());
  EXPECT_NE(falha->message.find("CTB_ONLINE"), std::string::npos) << falha->message;
  db.exec(kGrava);
  EXPECT_EQ(chavesGravadas(), std::vector<std::string>{"1002"});
}

TEST_F(ContabilizacaoOnline, PendingFindingsArePrivateToTheSession) {
  ASSERT_TRUE(db.failureOf(kOnline, {Param::number("1005")}).has_value());
  PgSession outra;
  outra.exec(kGrava);
  EXPECT_EQ(outra.scalar("select count(*) from tarvo_fis.inconsistencia_contabilizacao"), "0");
}

TEST_F(ContabilizacaoOnline, APostableDocumentIsPostedWithoutError) {
  db.exec("BEGIN");
  db.exec(kOnline, {Param::number("1001")});
  EXPECT_EQ(db.scalar("select count(*) from tarvo_fis.lancamento_contabil where chave = 1001"), "4");
  db.exec("ROLLBACK");
}

TEST_F(ContabilizacaoOnline, AnUnknownDocumentIsAnErrorWithoutTheMarker) {
  auto falha = db.failureOf(kOnline, {Param::number("424242")});
  ASSERT_TRUE(falha.has_value());
  EXPECT_EQ(falha->message.find("CTB_ONLINE"), std::string::npos);
}

}
