// The multi-selection search dialog against the demo chart of accounts: lists for single and
// multiple selection, ticks kept in the local copy only, the active-flag filter, the reset
// of the settings after every call, the column limits.
#include "DBGrid.h"
#include "Database.h"
#include "DemoDatabaseTest.h"
#include "Dialogs.h"
#include "HandlerGuard.h"
#include "PesquisaGlobal.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "ScriptedUser.h"
#include "TestEnvironment.h"
#include "WindowChildren.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace tarvo;
using tarvo::test::ScriptedUser;
using tarvo::test::child;

namespace {

// Company 1's accounts 101 to 125; 104 and 107 come ticked; 125 is the inactive one.
const QString kContas = QStringLiteral(
    "select case when codigo_conta_contabil in (104, 107) then 1 else 0 end sel, "
    "codigo_conta_contabil, descricao, ativa from tarvo_fis.conta_contabil "
    "where codigo_empresa = 1 order by codigo_conta_contabil");

class MultiSearch : public tarvo::test::DemoDatabaseTest {
protected:
  void SetUp() override {
    DemoDatabaseTest::SetUp();
    dialog_ = std::make_unique<TF_PesquisaGlobal5Report>();
  }
  void TearDown() override {
    dialog_.reset();
    DemoDatabaseTest::TearDown();
  }
  TParametrosPesquisa& p() { return dialog_->parametrosPesquisa; }
  // The grid, the statement behind it and the rows it shows.
  DBGrid* grid() const { return child<DBGrid>(dialog_, "cxGrid1"); }
  Query& shown() const { return tarvo::test::gridQuery(grid()); }
  QueryTableModel& model() const { return tarvo::test::gridRows(grid()); }
  void multiple(const QString& sql, const QString& flag = QString()) {
    p().Sql = sql;
    p().utilizaMultiplasSelecao = true;
    p().nomeCampoAtivo = flag;
  }
  QStringList ticks() const {
    QStringList out;
    for (int r = 0; r < model().rowCount(); ++r)
      if (model().isTicked(r)) out << shown().cellText(r, 1);
    return out;
  }
  static bool isDefault(const TParametrosPesquisa& s) {
    return s.Sql.isEmpty() && s.ResultField == QVariant(1) && s.DefaultField == QVariant(2) &&
           s.DefaultOperator == QVariant(3) && s.nomeCampoAtivo.isEmpty() && s.Style == pgWordSearch &&
           !s.utilizaMultiplasSelecao;
  }
  std::string accountsChecksum() {
    return tarvo::test::scalarRaw(
        conn_.get(),
        "select md5(string_agg(t::text, '|' order by codigo_conta_contabil)) from tarvo_fis.conta_contabil t where codigo_empresa = 1");
  }
  void tickRow(int row) {
    DBGrid* view = grid();
    view->setFocus();
    view->setCurrentIndex(model().index(row, model().tickColumn()));
    QTest::keyClick(view, Qt::Key_Space);
  }

  std::unique_ptr<TF_PesquisaGlobal5Report> dialog_;
};

TEST_F(MultiSearch, SingleSelectionReturnsTheChosenRowAndResetsTheSettings) {
  p().Sql = QStringLiteral(
      "select codigo_empresa, razao_social from tarvo_fis.empresa where codigo_empresa <= 6 order by codigo_empresa");
  p().ResultField = 2;
  ScriptedUser user;
  user.actIn("F_PesquisaGlobal5Report", [&](QDialog*) {
    EXPECT_FALSE(child<QFrame>(dialog_, "pnlMultiplasSelecao")->isVisible());
    EXPECT_FALSE(child<QFrame>(dialog_, "pnlAtivo")->isVisible());
    EXPECT_EQ(model().tickColumn(), -1);
    EXPECT_EQ(shown().recordCount(), 6);  // the search on show: LIKE '%%'
    EXPECT_EQ(child<QComboBox>(dialog_, "ComboBox1")->currentText(), "RAZAO_SOCIAL");
    EXPECT_EQ(child<QComboBox>(dialog_, "ComboBox2")->currentText(), "Contendo");
    grid()->setCurrentIndex(model().index(1, 0));
    QTest::keyClick(grid(), Qt::Key_Return);
  });
  std::unique_ptr<QStringList> list = dialog_->Open();
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, QStringList{QStringLiteral("Padaria São João ltda")});
  EXPECT_TRUE(isDefault(p()));
  EXPECT_FALSE(shown().isOpen());
  user.verify();
}

TEST_F(MultiSearch, MultipleSelectionReturnsEveryTickedRowAndWritesNothing) {
  multiple(kContas, QStringLiteral("ATIVA"));
  const std::string before = accountsChecksum();
  ScriptedUser user;
  QStringList statement, ticksSeen;
  std::vector<bool> hidden;
  user.actIn("F_PesquisaGlobal5Report", [&](QDialog*) {
    statement = shown().sql();
    EXPECT_TRUE(child<QFrame>(dialog_, "pnlMultiplasSelecao")->isVisible());
    EXPECT_TRUE(child<QFrame>(dialog_, "pnlAtivo")->isVisible());
    QStringList entries;
    auto* columns = child<QComboBox>(dialog_, "ComboBox1");
    for (int i = 0; i < columns->count(); ++i) entries << columns->itemText(i);
    EXPECT_EQ(entries, (QStringList{"CODIGO_CONTA_CONTABIL", "DESCRICAO"}));
    for (int c = 0; c < model().columnCount(); ++c) hidden.push_back(grid()->isColumnHidden(c));
    EXPECT_EQ(model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "");
    tickRow(4);  // 105
    tickRow(3);  // 104 unticked again
    ticksSeen = ticks();
    child<QToolButton>(dialog_, "B_OK")->click();
  });
  std::unique_ptr<QStringList> list = dialog_->Open();
  EXPECT_EQ(statement,
            (QStringList{"SELECT T.*  FROM (", kContas, ") T ", "/* Clausula WHERE */",
                         "WHERE Upper(\"DESCRICAO\") LIKE '%%' ", "/* Clausula ORDER BY */", " AND ATIVA = 1 "}));
  EXPECT_EQ(hidden, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(ticksSeen, (QStringList{"105", "107"}));
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (QStringList{"105", "107"}));
  EXPECT_EQ(accountsChecksum(), before);
  EXPECT_TRUE(isDefault(p()));
  EXPECT_TRUE(failures_.empty());
  user.verify();
}

TEST_F(MultiSearch, NoTickGivesAnEmptyListAndANullStopsTheList) {
  // One searchable column: DefaultField 1 (the default, 2, would select no column).
  multiple("select 0 sel, codigo_empresa from tarvo_fis.empresa where codigo_empresa <= 6");
  p().DefaultField = 1;
  {
    ScriptedUser user;
    user.actIn("F_PesquisaGlobal5Report", [&](QDialog*) { child<QToolButton>(dialog_, "B_OK")->click(); });
    std::unique_ptr<QStringList> list = dialog_->Open();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isEmpty());
    user.verify();
  }
  // The search runs on codigo_empresa (shown second), so the row with the null stays listed.
  multiple(
      "select 1 sel, case when codigo_empresa = 3 then null else razao_social end nome, "
      "codigo_empresa from tarvo_fis.empresa where codigo_empresa <= 6 order by codigo_empresa");
  p().ResultField = 1;
  ScriptedUser user;
  user.actIn("F_PesquisaGlobal5Report", [&](QDialog*) { child<QToolButton>(dialog_, "B_OK")->click(); });
  std::unique_ptr<QStringList> list = dialog_->Open();
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (QStringList{"Comercial Tarvo Ltda", "Padaria São João ltda"}));
  user.verify();
}

TEST_F(MultiSearch, CancelEscAndCloseBoxGiveNoListAndDefaultSettings) {
  const std::function<void()> ways[] = {
      [&] { child<QToolButton>(dialog_, "B_Cancela")->click(); },
      [&] { QTest::keyClick(grid(), Qt::Key_Escape); },
      [&] { dialog_->close(); },
  };
  for (const auto& cancel : ways) {
    multiple(kContas);
    p().ResultField = 2;
    ScriptedUser user;
    user.actIn("F_PesquisaGlobal5Report", [&](QDialog*) {
      tickRow(0);
      cancel();
    });
    EXPECT_EQ(dialog_->Open(), nullptr);
    EXPECT_TRUE(isDefault(p()));
    user.verify();
  }
}

TEST_F(MultiSearch, DoubleClickTicksTheRowAndConfirms) {
  multiple(kContas);
  ScriptedUser user;
  user.actIn("F_PesquisaGlobal5Report", [&](QDialog*) {
    DBGrid* view = grid();
    const QModelIndex cell = model().index(2, 2);  // 103, its description
    view->setCurrentIndex(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    if (dialog_->isVisible()) {
      ADD_FAILURE() << "double click did not confirm";
      child<QToolButton>(dialog_, "B_Cancela")->click();
    }
  });
  std::unique_ptr<QStringList> list = dialog_->Open();
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (QStringList{"103", "104", "107"}));
  user.verify();
}

TEST_F(MultiSearch, TickButtonsInvertTwiceSelectAllThenNoneAndTicksDieWithASearch) {
  multiple(kContas, QStringLiteral("ATIVA"));
  ScriptedUser user;
  QStringList original, afterInvert, afterTwice, afterNone, afterSearch;
  int allTicked = 0, rows = 0, currentBefore = -1, currentAfter = -2;
  user.actIn("F_PesquisaGlobal5Report", [&](QDialog*) {
    grid()->setCurrentIndex(model().index(5, 1));
    currentBefore = grid()->currentIndex().row();
    original = ticks();
    child<QToolButton>(dialog_, "b_InverterSelecao")->click();
    afterInvert = ticks();
    child<QToolButton>(dialog_, "b_InverterSelecao")->click();
    afterTwice = ticks();
    child<QToolButton>(dialog_, "b_SelecionarTodos")->click();
    allTicked = ticks().size();
    rows = model().rowCount();
    child<QToolButton>(dialog_, "b_DesmarcarTodos")->click();
    afterNone = ticks();
    currentAfter = grid()->currentIndex().row();
    child<QToolButton>(dialog_, "b_SelecionarTodos")->click();
    child<QCheckBox>(dialog_, "chkInativos")->click();  // both ticked: a new search, the ticks of the statement again
    afterSearch = ticks();
    child<QToolButton>(dialog_, "B_Cancela")->click();
  });
  dialog_->Open();
  EXPECT_EQ(original, (QStringList{"104", "107"}));
  EXPECT_EQ(afterInvert.size(), rows - 2);
  EXPECT_FALSE(afterInvert.contains("104"));
  EXPECT_EQ(afterTwice, original);
  EXPECT_EQ(allTicked, rows);
  EXPECT_TRUE(afterNone.isEmpty());
  EXPECT_EQ(currentAfter, currentBefore);
  EXPECT_EQ(afterSearch, original);
  user.verify();
}

struct ActiveCase {
  const char* name;
  bool ativos, inativos;
  const char* lastLine;
  int inactiveRows;  // of company 1: one (125)
  bool allRows;
};
void PrintTo(const ActiveCase& c, std::ostream* os) { *os << c.name; }

class ActiveFilter : public MultiSearch, public testing::WithParamInterface<ActiveCase> {};

TEST_P(ActiveFilter, RestrictsAndColoursTheRows) {
  const ActiveCase& c = GetParam();
  multiple(kContas, QStringLiteral("ATIVA"));
  const int total = std::stoi(
      tarvo::test::scalarRaw(conn_.get(), "select count(*) from tarvo_fis.conta_contabil where codigo_empresa = 1"));
  ScriptedUser user;
  QString lastLine;
  int rows = -1, red = 0, inactive = 0;
  user.actIn("F_PesquisaGlobal5Report", [&](QDialog*) {
    // Untick first so that no click leaves both unticked.
    if (c.inativos) child<QCheckBox>(dialog_, "chkInativos")->click();
    if (!c.ativos) child<QCheckBox>(dialog_, "chkAtivos")->click();
    lastLine = shown().sql().last();
    rows = model().rowCount();
    for (int r = 0; r < rows; ++r) {
      const QColor colour = model().data(model().index(r, 2), Qt::ForegroundRole).value<QColor>();
      if (colour == QColor(Qt::red)) ++red;
      if (shown().cellText(r, 3) == "0") ++inactive;
    }
    child<QToolButton>(dialog_, "B_Cancela")->click();
  });
  dialog_->Open();
  EXPECT_EQ(lastLine, QString::fromLatin1(c.lastLine));
  EXPECT_EQ(inactive, c.inactiveRows);
  EXPECT_EQ(red, c.inactiveRows);
  if (c.allRows)
    EXPECT_EQ(rows, total);
  else
    EXPECT_EQ(rows, c.ativos ? total - 1 : 1);
  EXPECT_TRUE(failures_.empty());
  user.verify();
}

INSTANTIATE_TEST_SUITE_P(Cases, ActiveFilter,
                         testing::Values(ActiveCase{"ativos", true, false, " AND ATIVA = 1 ", 0, false},
                                         ActiveCase{"inativos", false, true, " AND ATIVA = 0 ", 1, false},
                                         ActiveCase{"ambos", true, true, "", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiSearch, BothUntickedAsksForOneAndKeepsTheRows) {
  multiple(kContas, QStringLiteral("ATIVA"));
  ScriptedUser user;
  int before = -1, after = -2;
  user.actIn("F_PesquisaGlobal5Report", [&](QDialog*) {
    before = model().rowCount();
    child<QCheckBox>(dialog_, "chkAtivos")->click();
    after = model().rowCount();
    child<QToolButton>(dialog_, "B_Cancela")->click();
  });
  user.answer(MessageKind::Information, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
  dialog_->Open();
  EXPECT_EQ(after, before);
  user.verify();
}

TEST_F(MultiSearch, TheLettersAtivoInTheTextWithoutSuchAColumnLeaveTheFilterOff) {
  // "INATIVO" and "ATIVO" occur only in a literal and an alias: no flag column in the result.
  multiple(
      "select 0 sel, codigo_empresa, razao_social, 'INATIVO' situacao_ativo_texto from tarvo_fis.empresa where codigo_empresa <= 6");
  ScriptedUser user;
  int rows = -1;
  user.actIn("F_PesquisaGlobal5Report", [&](QDialog*) {
    EXPECT_FALSE(child<QFrame>(dialog_, "pnlAtivo")->isVisible());
    rows = model().rowCount();
    child<QToolButton>(dialog_, "B_Cancela")->click();
  });
  dialog_->Open();
  EXPECT_EQ(rows, 6);
  EXPECT_TRUE(failures_.empty()) << failures_.front().toStdString();
  user.verify();
}

TEST_F(MultiSearch, AColumnNamedAtivoIsFoundWithoutBeingNamed) {
  multiple(
      "select 0 sel, codigo_conta_contabil, descricao, ativa ativo from tarvo_fis.conta_contabil "
      "where codigo_empresa = 2");
  ScriptedUser user;
  int inactive = -1;
  user.actIn("F_PesquisaGlobal5Report", [&](QDialog*) {
    EXPECT_TRUE(child<QFrame>(dialog_, "pnlAtivo")->isVisible());
    inactive = 0;
    for (int r = 0; r < model().rowCount(); ++r)
      if (shown().cellText(r, 3) == "0") ++inactive;
    child<QToolButton>(dialog_, "B_Cancela")->click();
  });
  dialog_->Open();
  EXPECT_EQ(inactive, 0);
  EXPECT_TRUE(failures_.empty());
  user.verify();
}

TEST_F(MultiSearch, MoreColumnsThanTheGridTakesAreRefused) {
  struct Limit {
    bool multiple;
    int columns;
    bool refused;
  };
  for (const Limit& l :
       {Limit{true, 10, false}, Limit{true, 11, true}, Limit{false, 9, false}, Limit{false, 10, true}}) {
    QStringList columns{"0 sel"};
    for (int i = 1; i < l.columns; ++i) columns << QStringLiteral("codigo_empresa c%1").arg(i);
    p().Sql = "select " + columns.join(", ") + " from tarvo_fis.empresa where codigo_empresa <= 6";
    p().utilizaMultiplasSelecao = l.multiple;
    ScriptedUser user;
    if (l.refused) {
      user.answer(MessageKind::Error, QStringLiteral("A consulta da pesquisa tem %1 colunas; %2 aceita no máximo %3.")
                                          .arg(l.columns)
                                          .arg(l.multiple ? "a seleção múltipla" : "a seleção simples")
                                          .arg(l.multiple ? 10 : 9));
    } else {
      user.actIn("F_PesquisaGlobal5Report", [&](QDialog*) { child<QToolButton>(dialog_, "B_Cancela")->click(); });
    }
    EXPECT_EQ(dialog_->Open(), nullptr);
    EXPECT_TRUE(isDefault(p()));
    user.verify();
  }
}

// Runs modal windows without a script: for the dialog that closes while it is being shown.
class PlainModal : public Dialogs {
public:
  PlainModal() { Dialogs::install(this); }
  ~PlainModal() override { Dialogs::install(nullptr); }
  ModalResult message(MessageKind, const QString& text, MessageButtons) override {
    ADD_FAILURE() << "unexpected message: " << text.toStdString();
    return ModalResult::Cancel;
  }
  ModalResult showModal(QDialog* window) override {
    ++shown;
    QTimer::singleShot(3000, window, [window] {
      if (window->isVisible()) {
        ADD_FAILURE() << "the window stayed open";
        window->reject();
      }
    });
    return modalResultFromCode(window->exec());
  }
  ModalResult printDialog(QPrinter&) override {
    ADD_FAILURE() << "unexpected print dialog";
    return ModalResult::Cancel;
  }
  int shown = 0;
};

TEST_F(MultiSearch, OneRowFoundOnShowClosesAtOnceAndReturnsItTickedOrNot) {
  multiple("select 0 sel, codigo_empresa from tarvo_fis.empresa where codigo_empresa = 2");
  p().DefaultField = 1;
  PlainModal modal;
  std::unique_ptr<QStringList> list = dialog_->Open();
  EXPECT_EQ(modal.shown, 1);
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, QStringList{"2"});
  EXPECT_TRUE(isDefault(p()));
}

TEST_F(MultiSearch, FailingStatementGivesNoListAndResetsTheSettings) {
  multiple("select sel from nowhere_at_all");
  ScriptedUser user;  // nothing is shown
  EXPECT_EQ(dialog_->Open(), nullptr);
  EXPECT_TRUE(isDefault(p()));
  EXPECT_TRUE(failures_.empty());
  user.verify();
}

}  // namespace
