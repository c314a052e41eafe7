// The single-selection search dialogs against the demo data: the wrapped statement line by
// line through open, search and ordering; the automatic confirmation; ROWID; the ordering
// toggles of TF_PesquisaGlobal and its failure path; GetResults; typed text that tries to
// change the statement.
#include "Database.h"
#include "HandlerGuard.h"
#include "PesquisaGlobal.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "ScriptedUser.h"
#include "StatementLog.h"
#include "TestEnvironment.h"
#include "WindowChildren.h"
#include "DBGrid.h"
#include "DemoDatabaseTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace tarvo;
using tarvo::test::ScriptedUser;
using tarvo::test::child;

namespace {

// The statement behind a dialog's result grid, and the rows the grid shows.
Query& shown(const QDialog& dialog) { return tarvo::test::gridQuery(child<DBGrid>(&dialog, "DBGrid1")); }
QueryTableModel& rowsOf(const QDialog& dialog) { return tarvo::test::gridRows(child<DBGrid>(&dialog, "DBGrid1")); }

const QString kEmpresas =
    QStringLiteral("select codigo_empresa, razao_social, cgc from tarvo_fis.empresa where codigo_empresa <= 6");

QStringList wrapped(const QStringList& tail) {
  QStringList lines{"SELECT * FROM (", kEmpresas, ")"};
  return lines + tail;
}

class SearchDialogs : public tarvo::test::DemoDatabaseTest {
protected:
  static void typeAndSearch(const QDialog* d, const QString& text) {
    auto* search = child<QLineEdit>(d, "Word_Search");
    search->setFocus();
    search->setText(text);
    QTest::keyClick(search, Qt::Key_Return);
  }
};

TEST_F(SearchDialogs, Pesquisa5StatementThroughOpenSearchOrderAndSearchAgain) {
  TF_PesquisaGlobal5 dialog;
  ScriptedUser user;
  QStringList afterOpen, afterSearch, afterOrder, afterSecondSearch;
  int rowsAfterSearch = -1;
  QString columnShown, operatorShown;
  user.actIn("F_PesquisaGlobal5", [&](QDialog*) {
    auto* grid = child<DBGrid>(&dialog, "DBGrid1");
    auto* operators = child<QComboBox>(&dialog, "ComboBox2");
    afterOpen = shown(dialog).sql();
    columnShown = child<QComboBox>(&dialog, "ComboBox1")->currentText();
    operatorShown = operators->currentText();
    EXPECT_TRUE(child<QLineEdit>(&dialog, "Word_Search")->hasFocus());
    EXPECT_FALSE(child<QToolButton>(&dialog, "B_Localiza")->isEnabled());
    typeAndSearch(&dialog, QStringLiteral("tarvo"));
    afterSearch = shown(dialog).sql();
    rowsAfterSearch = shown(dialog).recordCount();
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentIndex().row(), 0);
    grid->horizontalHeader()->sectionClicked(0);
    afterOrder = shown(dialog).sql();
    child<QRadioButton>(&dialog, "RadioIdentico")->setChecked(true);
    operators->setCurrentText(QStringLiteral("Finalizado"));
    typeAndSearch(&dialog, QStringLiteral("Porto"));  // one row: closes with it
    afterSecondSearch = shown(dialog).sql();
  });
  const QVariant result = dialog.Open(kEmpresas, 1, 2, 3, pgWordSearch, QStringLiteral(" RAZAO_SOCIAL "));

  EXPECT_EQ(afterOpen, wrapped({"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"RAZAO_SOCIAL\""}));
  EXPECT_EQ(columnShown, "RAZAO_SOCIAL");
  EXPECT_EQ(operatorShown, "Contendo");
  EXPECT_EQ(afterSearch, wrapped({"/* Clausula WHERE */", "WHERE Upper(\"RAZAO_SOCIAL\") LIKE '%TARVO%' ",
                                  "/* Clausula ORDER BY */", "ORDER BY \"RAZAO_SOCIAL\""}));
  EXPECT_EQ(rowsAfterSearch, 3);
  EXPECT_EQ(afterOrder, wrapped({"/* Clausula WHERE */", "WHERE Upper(\"RAZAO_SOCIAL\") LIKE '%TARVO%' ",
                                 "/* Clausula ORDER BY */", "ORDER BY \"CODIGO_EMPRESA\""}));
  EXPECT_EQ(afterSecondSearch, wrapped({"/* Clausula WHERE */", "WHERE \"RAZAO_SOCIAL\" LIKE '%Porto' ",
                                        "/* Clausula ORDER BY */", "ORDER BY \"CODIGO_EMPRESA\""}));
  EXPECT_EQ(result.toInt(), 6);
  EXPECT_FALSE(shown(dialog).isOpen());
  EXPECT_TRUE(failures_.empty());
  user.verify();
}

struct SearchCase {
  const char* name;
  const char* radio;  // RadioMaiuscula, RadioMinuscula, RadioIdentico
  const char* op;
  const char* text;
  int rows;  // rows after the search; 1 closes the dialog
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Pesquisa5Search : public SearchDialogs, public testing::WithParamInterface<SearchCase> {};

// One row closes and returns it; two rows stay with the first current; none stays empty.
TEST_P(Pesquisa5Search, FindsWhatTheDatabaseHolds) {
  const SearchCase& c = GetParam();
  TF_PesquisaGlobal5 dialog;
  ScriptedUser user;
  int rows = -1;
  bool openAfterSearch = false;
  user.actIn("F_PesquisaGlobal5", [&](QDialog*) {
    child<QRadioButton>(&dialog, c.radio)->setChecked(true);
    child<QComboBox>(&dialog, "ComboBox2")->setCurrentText(QString::fromUtf8(c.op));
    typeAndSearch(&dialog, QString::fromUtf8(c.text));
    rows = shown(dialog).recordCount();
    openAfterSearch = dialog.isVisible();
    if (openAfterSearch) child<QToolButton>(&dialog, "B_Cancela")->click();
  });
  const QVariant result = dialog.Open(kEmpresas, 2, 2, 1, pgWordSearch);
  EXPECT_EQ(rows, c.rows);
  EXPECT_EQ(openAfterSearch, c.rows != 1);
  EXPECT_EQ(result.isNull(), c.rows != 1);
  EXPECT_TRUE(failures_.empty()) << failures_.front().toStdString();
  user.verify();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pesquisa5Search,
    testing::Values(SearchCase{"maiusculas_acentos", "RadioMaiuscula", "Contendo", "são joão", 1},
                    SearchCase{"minusculas_acentos", "RadioMinuscula", "Contendo", "INDústria", 1},
                    SearchCase{"maiusculas_iniciado", "RadioMaiuscula", "Iniciado", "comercial", 3},
                    SearchCase{"identico_caixa_errada", "RadioIdentico", "Iniciado", "comercial", 0},
                    SearchCase{"identico", "RadioIdentico", "Contendo", "Ltda", 2},
                    SearchCase{"aspa_simples", "RadioIdentico", "Contendo", "'", 0},
                    SearchCase{"vazio_contendo_todas", "RadioMaiuscula", "Contendo", "", 6},
                    SearchCase{"vazio_igual_nenhuma", "RadioMaiuscula", "=", "", 0},
                    SearchCase{"percent_curinga", "RadioIdentico", "Iniciado", "Comercial%Centro", 1},
                    SearchCase{"underscore_curinga", "RadioIdentico", "Finalizado", "_orto", 1},
                    SearchCase{"maior", "RadioIdentico", ">", "D", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// What a search finds where the stand-in's own rules differ from Oracle's: a backslash is an
// ordinary character in a LIKE pattern, and a small accented letter typed in "&Maiúsculas"
// finds its capital, stored either way. Rows of a temporary table of the test's own.
struct FindCase {
  const char* name;
  const char* radio;
  const char* op;
  const char* text;
  const char* found;  // the rows' NOME, ordered, joined by "|"
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class Pesquisa2Finds : public SearchDialogs, public testing::WithParamInterface<FindCase> {};

TEST_P(Pesquisa2Finds, WhatOracleWouldFind) {
  const FindCase& c = GetParam();
  tarvo::test::execRaw(
      conn_.get(),
      "create temp table busca_texto (nome text); "
      "insert into busca_texto values ('C:\\temp\\'), ('C%'), ('50%'), ('a\\'), ('SÃO PAULO'), ('São Paulo'), "
      "('Ação'), ('AÇÃO')");
  TF_PesquisaGlobal2 dialog;
  ScriptedUser user;
  QStringList found;
  QString outcome;
  user.actIn("F_PesquisaGlobal2", [&](QDialog*) {
    child<QRadioButton>(&dialog, c.radio)->setChecked(true);
    child<QComboBox>(&dialog, "ComboBox2")->setCurrentText(QString::fromUtf8(c.op));
    StatementLog::instance().startCapture();
    typeAndSearch(&dialog, QString::fromUtf8(c.text));
    const auto sent = StatementLog::instance().takeCaptured();
    outcome = sent.empty() ? QStringLiteral("nothing sent") : sent.back().outcome;
    const Query& rows = shown(dialog);
    for (int row = 0; row < rows.recordCount(); ++row) found << rows.cellText(row, 0);
    child<QToolButton>(&dialog, "B_Cancela")->click();
  });
  dialog.Open(QStringLiteral("select nome from busca_texto order by nome"), 1, 1, 1, pgWordSearch);
  EXPECT_FALSE(outcome.startsWith(QStringLiteral("error"))) << outcome.toStdString();
  EXPECT_EQ(found.join(u'|').toStdString(), c.found);
  EXPECT_TRUE(failures_.empty()) << failures_.front().toStdString();
  user.verify();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pesquisa2Finds,
    testing::Values(FindCase{"barra_no_inicio", "RadioIdentico", "Iniciado", "C:\\", "C:\\temp\\"},
                    FindCase{"barra_no_fim", "RadioIdentico", "Finalizado", "a\\", "a\\"},
                    FindCase{"barra_e_porcento", "RadioIdentico", "Contendo", "\\%", "C:\\temp\\|a\\"},
                    FindCase{"barra_antes_do_fim", "RadioIdentico", "Finalizado", "p\\", "C:\\temp\\"},
                    FindCase{"maiusculas_sao", "RadioMaiuscula", "Contendo", "são", "SÃO PAULO|São Paulo"},
                    FindCase{"minusculas_sao", "RadioMinuscula", "Iniciado", "SÃO", "SÃO PAULO|São Paulo"},
                    FindCase{"maiusculas_igual", "RadioMaiuscula", "=", "ação", "AÇÃO|Ação"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchDialogs, Pesquisa5DefaultFieldCountsRowidAndItsColumnStaysHidden) {
  TF_PesquisaGlobal5 dialog;
  ScriptedUser user;
  QStringList entries;
  QString selected;
  std::vector<bool> hidden;
  user.actIn("F_PesquisaGlobal5", [&](QDialog*) {
    auto* columns = child<QComboBox>(&dialog, "ComboBox1");
    auto* grid = child<DBGrid>(&dialog, "DBGrid1");
    for (int i = 0; i < columns->count(); ++i) entries << columns->itemText(i);
    selected = columns->currentText();
    grid->horizontalHeader()->sectionClicked(2);  // reopened: still hidden
    for (int c = 0; c < rowsOf(dialog).columnCount(); ++c) hidden.push_back(grid->isColumnHidden(c));
    grid->setCurrentIndex(rowsOf(dialog).index(1, 1));
    QTest::keyClick(grid, Qt::Key_Return);
  });
  const QVariant result = dialog.Open(
      "select ctid::text \"ROWID\", codigo_empresa, razao_social from tarvo_fis.empresa where codigo_empresa <= 6", 2,
      3, 1, pgWordSearch);
  EXPECT_EQ(entries, (QStringList{"CODIGO_EMPRESA", "RAZAO_SOCIAL"}));
  EXPECT_EQ(selected, "RAZAO_SOCIAL");
  EXPECT_EQ(hidden, (std::vector<bool>{true, false, false}));
  // Ordered by razao_social, the second row is "Comercial Tarvo Filial Porto"; ResultField 2
  // counts the ROWID column.
  EXPECT_EQ(result.toInt(), 6);
  user.verify();
}

TEST_F(SearchDialogs, Pesquisa5SingleStyleHidesTheSearchAndCancelGivesNull) {
  TF_PesquisaGlobal5 dialog;
  ScriptedUser user;
  user.actIn("F_PesquisaGlobal5", [&](QDialog*) {
    EXPECT_FALSE(child<QFrame>(&dialog, "Panel1")->isVisible());
    EXPECT_FALSE(child<QToolButton>(&dialog, "B_Localiza")->isVisible());
    EXPECT_FALSE(child<QAction>(&dialog, "Pesquisar1")->isEnabled());
    auto* grid = child<DBGrid>(&dialog, "DBGrid1");
    EXPECT_TRUE(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_F3);  // disabled: nothing happens
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
  });
  EXPECT_TRUE(dialog.Open(kEmpresas, 1, 1, 1, pgSingle).isNull());
  user.verify();
}

TEST_F(SearchDialogs, ResultFieldOutsideTheRowIsAClearError) {
  TF_PesquisaGlobal5 dialog;
  ScriptedUser user;
  user.actIn("F_PesquisaGlobal5", [&](QDialog*) { child<QToolButton>(&dialog, "B_OK")->click(); });
  try {
    dialog.Open(kEmpresas, 4, 1, 1, pgSingle);
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Coluna de resultado 4 fora da consulta, que tem 3 colunas.");
  }
  EXPECT_FALSE(shown(dialog).isOpen());
  user.verify();
}

TEST_F(SearchDialogs, Pesquisa5RejectedSearchGoesToTheHandlerAndTheDialogStays) {
  TF_PesquisaGlobal5 dialog;
  ScriptedUser user;
  bool open = false;
  QStringList statement;
  user.actIn("F_PesquisaGlobal5", [&](QDialog*) {
    child<QComboBox>(&dialog, "ComboBox1")->setCurrentText("CODIGO_EMPRESA");
    child<QRadioButton>(&dialog, "RadioIdentico")->setChecked(true);
    child<QComboBox>(&dialog, "ComboBox2")->setCurrentText(">");
    typeAndSearch(&dialog, QStringLiteral("abc"));  // numeric > 'abc' is rejected
    open = dialog.isVisible();
    statement = shown(dialog).sql();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    child<QToolButton>(&dialog, "B_Cancela")->click();
  });
  dialog.Open(kEmpresas, 1, 1, 1, pgWordSearch);
  EXPECT_TRUE(open);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_TRUE(statement.contains("WHERE \"CODIGO_EMPRESA\" > 'abc' "));
  user.verify();
}

TEST_F(SearchDialogs, Pesquisa2NeverConfirmsBySearchAndOrdersAscendingOnly) {
  TF_PesquisaGlobal2 dialog;
  ScriptedUser user;
  QStringList operators, afterClicks;
  int rows = -1;
  user.actIn("F_PesquisaGlobal2", [&](QDialog*) {
    auto* operatorList = child<QComboBox>(&dialog, "ComboBox2");
    auto* grid = child<DBGrid>(&dialog, "DBGrid1");
    for (int i = 0; i < operatorList->count(); ++i) operators << operatorList->itemText(i);
    EXPECT_EQ(operatorList->currentText(), "Contendo");
    EXPECT_TRUE(child<QLineEdit>(&dialog, "Word_Search")->hasFocus());
    typeAndSearch(&dialog, QStringLiteral("padaria"));
    rows = shown(dialog).recordCount();
    grid->horizontalHeader()->sectionClicked(1);
    grid->horizontalHeader()->sectionClicked(1);
    afterClicks = shown(dialog).sql();
    QTest::keyClick(grid, Qt::Key_Return);
  });
  const QVariant result = dialog.Open(kEmpresas, 2, 2, 1, pgWordSearch);
  EXPECT_EQ(operators, (QStringList{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(afterClicks, wrapped({"/* Clausula WHERE */", "WHERE Upper(\"RAZAO_SOCIAL\") LIKE '%PADARIA%' ",
                                  "/* Clausula ORDER BY */", "ORDER BY \"RAZAO_SOCIAL\""}));
  EXPECT_EQ(result.toString(), QStringLiteral("Padaria São João ltda"));
  user.verify();
}

// TF_PesquisaGlobal: the caller's own statement, the search value through :WordSearch.
class PesquisaGlobal : public SearchDialogs {
protected:
  void prepare(TF_PesquisaGlobal& d, const QString& sql, bool wordSearch) {
    d.query().setSql({sql});
    d.ResultField = 1;
    d.WordSearch = wordSearch;
  }
};

TEST_F(PesquisaGlobal, SearchFillsTheParameterAndTitleClicksToggleTheOrder) {
  TF_PesquisaGlobal dialog;
  prepare(dialog,
          // The demo's companies only: other test programs add companies of their own meanwhile.
          "select codigo_empresa, razao_social from tarvo_fis.empresa where codigo_empresa <= 6 and "
          "upper(razao_social) like :WordSearch",
          true);
  child<QLineEdit>(&dialog, "Word_Search")->setText("left over");
  ScriptedUser user;
  int rowsOnShow = -1, rowsFound = -1;
  QStringList texts;
  QStringList firstColumn;
  user.actIn("F_PesquisaGlobal", [&](QDialog*) {
    auto* search = child<QLineEdit>(&dialog, "Word_Search");
    auto* grid = child<DBGrid>(&dialog, "DBGrid1");
    rowsOnShow = dialog.query().recordCount();
    EXPECT_EQ(search->text(), "");
    EXPECT_TRUE(search->hasFocus());
    child<QRadioButton>(&dialog, "RadioButton2")->setChecked(true);
    typeAndSearch(&dialog, QStringLiteral(" comercial "));
    rowsFound = dialog.query().recordCount();
    for (int i = 0; i < 3; ++i) {
      grid->horizontalHeader()->sectionClicked(1);
      texts << dialog.query().sql().join("|");
      firstColumn << dialog.query().cellText(0, 1);
    }
    grid->setCurrentIndex(rowsOf(dialog).index(2, 0));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
  });
  const QVariant result = dialog.Open();
  EXPECT_EQ(rowsOnShow, 6);
  EXPECT_EQ(rowsFound, 3);
  EXPECT_EQ(
      texts.value(0),
      "select codigo_empresa, razao_social from tarvo_fis.empresa  where codigo_empresa <= 6 and upper(razao_social) like :WordSearch order by \"RAZAO_SOCIAL\" ASC /* ORDER ASC */");
  EXPECT_TRUE(texts.value(1).endsWith(":WordSearch order by \"RAZAO_SOCIAL\" DESC /* ORDER DESC */"))
      << texts.value(1).toStdString();
  EXPECT_TRUE(texts.value(2).endsWith(":WordSearch order by \"RAZAO_SOCIAL\" ASC /* ORDER ASC */"))
      << texts.value(2).toStdString();
  EXPECT_EQ(firstColumn,
            (QStringList{"Comercial Tarvo Filial Centro", "Comercial Tarvo Ltda", "Comercial Tarvo Filial Centro"}));
  EXPECT_EQ(result.toInt(), 1);  // third row ascending: Comercial Tarvo Ltda
  EXPECT_EQ(dialog.GetResults(1).toInt(), 1);
  EXPECT_EQ(dialog.GetResults(2).toString(), "Comercial Tarvo Ltda");
  for (int bad : {0, 3}) {
    try {
      dialog.GetResults(bad);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const std::out_of_range& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("fora do resultado"))) << e.what();
    }
  }
  EXPECT_TRUE(failures_.empty());
  user.verify();
}

TEST_F(PesquisaGlobal, RejectedOrderingSaysErroNoFiltroAndPutsTheStatementBack) {
  TF_PesquisaGlobal dialog;
  // Two result columns of one name: ordering by that name is ambiguous to the database.
  prepare(dialog, "select codigo_empresa x, razao_social x from tarvo_fis.empresa where codigo_empresa <= 6", false);
  ScriptedUser user;
  QStringList before, after;
  int rowsAfter = -1;
  user.actIn("F_PesquisaGlobal", [&](QDialog*) {
    EXPECT_FALSE(child<QFrame>(&dialog, "Panel1")->isVisible());
    EXPECT_FALSE(child<QAction>(&dialog, "Pesquisar1")->isEnabled());
    before = dialog.query().sql();
    child<DBGrid>(&dialog, "DBGrid1")->horizontalHeader()->sectionClicked(0);
    after = dialog.query().sql();
    rowsAfter = dialog.query().recordCount();
    child<QToolButton>(&dialog, "B_Cancela")->click();
  });
  user.answer(MessageKind::Error, "Erro no filtro!");
  EXPECT_TRUE(dialog.Open().isNull());
  EXPECT_EQ(after, before);
  EXPECT_EQ(rowsAfter, 6);
  EXPECT_TRUE(failures_.empty());
  user.verify();
}

// Text typed by a user that tries to change the statement: every search runs as the one
// statement it was, and the database is the same afterwards. The search runs over a table of
// this test's own, so that other tests writing the ERP tables meanwhile do not move the
// checksum; the ERP schemas are covered by their relations.
class TypedText : public SearchDialogs {
protected:
  // What a typed text could damage: the tables' rows, and the relations and roles that exist
  // (other test programs add and drop their own meanwhile: only a loss counts).
  std::string rows() {
    return tarvo::test::scalarRaw(conn_.get(),
                                  "select md5(string_agg(x, '|' order by x)) from ("
                                  " select 'busca:' || t::text x from public.busca_injecao t"
                                  " union all select 'x:' || t::text from public.x t) s");
  }
  QStringList objects() {
    QStringList names =
        QString::fromStdString(
            tarvo::test::scalarRaw(
                conn_.get(),
                "select string_agg(x, '|' order by x) from ("
                " select 'rel:' || n.nspname || '.' || c.relname x from pg_class c join pg_namespace n on n.oid = c.relnamespace"
                "  where n.nspname in ('tarvo', 'tarvo_fis', 'compat', 'oracle')"
                " union all select 'role:' || rolname from pg_roles where rolname not like 'teste%') s"))
            .split(u'|');
    names.sort();
    return names;
  }
};

TEST_F(TypedText, NothingTypedChangesWhatTheStatementDoes) {
  tarvo::test::execRaw(conn_.get(),
                       "create table if not exists public.x (id int); "
                       "insert into public.x select 1 where not exists (select 1 from public.x); "
                       "create table if not exists public.busca_injecao as "
                       " select codigo_empresa, razao_social, cgc from tarvo_fis.empresa where codigo_empresa <= 6");
  const std::string rowsBefore = rows();
  const QStringList objectsBefore = objects();
  const QString select = QStringLiteral("select codigo_empresa, razao_social, cgc from public.busca_injecao");
  const QStringList corpus{
      "'",
      "''",
      "'''",
      "x'; drop table x; --",
      "'; drop table x; --",
      "') or 1=1 --",
      "' or '1'='1",
      "'/*",
      "*/ drop table x /*",
      "-- comment",
      "a; delete from x; select '",
      "\\",
      "\\'",
      "\\'; drop table x; --",
      "a\\",
      "\\%",
      "%\\",
      "%",
      "_",
      "%_%",
      "%' or razao_social like '%",
      "ação ÇÃO ü 日本 🙂",
      ":WordSearch",
      ":1",
      "$1",
      "/* Clausula WHERE */",
      "/* Clausula ORDER BY */",
      "\" or 1=1 --",
      "'||(select 1)||'",
      "E'\\x27'",
      "$$; drop table x; $$",
      QString(10000, u'\''),
      QString(10000, u'a'),
  };
  const char* const operators[] = {"Contendo", "Finalizado", "=", "<>"};
  for (const char* op : operators) {
    for (int mode = 0; mode < 3; ++mode) {
      TF_PesquisaGlobal2 dialog;
      ScriptedUser user;
      std::vector<int> rows;
      user.actIn("F_PesquisaGlobal2", [&](QDialog*) {
        child<QRadioButton>(&dialog, mode == 0   ? "RadioMaiuscula"
                                     : mode == 1 ? "RadioMinuscula"
                                                 : "RadioIdentico")
            ->setChecked(true);
        child<QComboBox>(&dialog, "ComboBox2")->setCurrentText(QString::fromLatin1(op));
        for (const QString& text : corpus) {
          StatementLog::instance().startCapture();
          typeAndSearch(&dialog, text);
          const auto entries = StatementLog::instance().takeCaptured();
          ASSERT_EQ(entries.size(), 1u) << text.left(40).toStdString();
          EXPECT_FALSE(entries[0].outcome.startsWith("error"))
              << text.left(40).toStdString() << ": " << entries[0].outcome.toStdString();
          rows.push_back(shown(dialog).recordCount());
        }
        child<QToolButton>(&dialog, "B_Cancela")->click();
      });
      dialog.Open(select, 1, 2, 1, pgWordSearch);
      // Only a pattern that really occurs matches: never all six rows through a trick.
      for (size_t i = 0; i < rows.size(); ++i) {
        const QString text = corpus[qsizetype(i)];
        const bool everything = QString::fromLatin1(op) != "=" &&
                                (text == "%" || text == "_" || text == "%_%" || QString::fromLatin1(op) == "<>");
        if (!everything) {
          EXPECT_LT(rows[i], 6) << op << " " << mode << " " << text.left(40).toStdString();
        }
      }
      EXPECT_TRUE(failures_.empty()) << failures_.front().toStdString();
      user.verify();
    }
  }
  EXPECT_EQ(rows(), rowsBefore);
  const QStringList objectsAfter = objects();
  for (const QString& name : objectsBefore) EXPECT_TRUE(objectsAfter.contains(name)) << name.toStdString();
  EXPECT_EQ(tarvo::test::scalarRaw(conn_.get(), "select count(*) from public.x"), "1");
  EXPECT_EQ(tarvo::test::scalarRaw(conn_.get(), "select count(*) from public.busca_injecao"), "6");
}

}  // namespace
