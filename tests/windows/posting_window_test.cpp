#include "WindowChildren.h"
#include "ApplicationContext.h"
#include "DataSource.h"
#include "DBLookupComboBox.h"
#include "Database.h"
#include "DateEdit.h"
#include "HandlerGuard.h"
#include "Query.h"
#include "ScriptedUser.h"
#include "SelectionError.h"
#include "StatementLog.h"
#include "TestEnvironment.h"
#include "PostingSelectionService.h"
#include "TF_ProcessarContabilizacao.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QCalendarWidget>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tarvo;

namespace {

// Companies of this test, far from the demo data's codes.
constexpr double kOwner = 9101;          // an ordinary company with one plain branch
constexpr double kPlainBranch = 9102;    // a plain branch of kOwner: not in the company list
constexpr double kAssociated = 9103;     // an associated company of kOwner
constexpr double kForbidden = 9104;      // not among the permitted companies
constexpr double kLonely = 9105;         // an ordinary company without branches
constexpr double kUnknown = 9199;        // no such company
constexpr double kPlainBranchId = 9101;  // ID_FILIAL of kPlainBranch's row
constexpr double kAssociatedId = 9103;   // ID_FILIAL of kAssociated's row

const char* const kFixture = R"SQL(
insert into tarvo_fis.empresa (codigo_empresa, razao_social) values
  (9101, 'TESTE DONA'), (9102, 'TESTE FILIAL'), (9103, 'TESTE COLIGADA'),
  (9104, 'TESTE PROIBIDA'), (9105, 'TESTE SOZINHA');
insert into tarvo_fis.filial (id_filial, codigo_empresa, codigo_empresa_filial, codigo_filial, coligada) values
  (9101, 9101, 9102, 2, 0),
  (9103, 9101, 9103, 3, 1);
insert into tarvo.empresas_permitidas (codigo_empresa) values (9101), (9102), (9103), (9105);
insert into tarvo_fis.origem (id_origem, descricao) values
  (0, 'TODAS'), (9, 'INTERNA'), (15, 'CUSTO'), (61, 'TESTE ORIGEM'), (99, 'SISTEMA')
  on conflict (id_origem) do nothing;
insert into tarvo.config_tarvo (id_config, utiliza_ctb_custo) values (1, 0)
  on conflict (id_config) do nothing;
)SQL";

const char* const kFixtureRemoval = R"SQL(
delete from tarvo_fis.filial where id_filial between 9100 and 9199;
delete from tarvo.empresas_permitidas where codigo_empresa between 9100 and 9199;
delete from tarvo_fis.empresa where codigo_empresa between 9100 and 9199;
delete from tarvo_fis.origem where id_origem = 61;
)SQL";

void setCostAccounting(const char* value) {
  auto c = test::connectRaw();
  test::execRaw(c.get(), std::string("update tarvo.config_tarvo set utiliza_ctb_custo = ") + value);
}

QStringList itemTexts(const QComboBox* box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  return texts;
}

std::vector<double> itemKeys(const QComboBox* box) {
  std::vector<double> keys;
  for (int i = 0; i < box->count(); ++i) keys.push_back(box->itemData(i).toDouble());
  return keys;
}

bool holdsKey(const QComboBox* box, double key) {
  for (double k : itemKeys(box))
    if (k == key) return true;
  return false;
}

class PostingWindowTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Each test runs as a program of its own, possibly in parallel with the others, and
    // every one inserts and removes the same rows: one at a time, held until the removal.
    fixtureLock_ = test::holdDemoDatabase();
    auto c = test::connectRaw();
    test::execRaw(c.get(), kFixtureRemoval);
    test::execRaw(c.get(), kFixture);
    originalCostAccounting_ = test::scalarRaw(c.get(), "select utiliza_ctb_custo from tarvo.config_tarvo");
    database_ = new Database(QStringLiteral("Data_Base"));
  }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
    auto c = test::connectRaw();
    test::execRaw(c.get(), kFixtureRemoval);
    setCostAccounting(originalCostAccounting_.empty() ? "null" : originalCostAccounting_.c_str());
    fixtureLock_.reset();  // the session's end releases the lock
  }

  void TearDown() override {
    form.reset();
    ApplicationContext::release();  // a test that changed the language made one
    user.verify();
  }

  static void setSessionCompany(double code) {
    Query q(*database_);
    q.setSql({QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;")});
    q.setFloat(QStringLiteral("empresa"), code);
    q.execute();
  }

  void showFormFor(double sessionCompany) {
    setSessionCompany(sessionCompany);
    form = CreateForm<TF_ProcessarContabilizacao>();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  // The user opens a box's list and picks the row showing `text` with the keyboard.
  void choose(DBLookupComboBox* box, const QString& text) {
    const int row = box->findText(text, Qt::MatchContains);
    ASSERT_GE(row, 0) << text.toStdString();
    box->setFocus(Qt::OtherFocusReason);
    box->showPopup();
    box->view()->setCurrentIndex(box->model()->index(row, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    reactivate();
  }

  // The offscreen platform has no window manager to give the activation back after a
  // drop-down list closes.
  void reactivate() {
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  void closeWithoutChoice(DBLookupComboBox* box) {
    box->setFocus(Qt::OtherFocusReason);
    box->showPopup();
    ASSERT_TRUE(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_FALSE(box->view()->isVisible());
    ASSERT_TRUE(form->isVisible());  // Esc in the list closes the list only
    reactivate();
  }

  DBLookupComboBox* companyBox() const { return test::child<DBLookupComboBox>(form, "DBLookupComboBox1"); }
  DBLookupComboBox* branchBox() const { return test::child<DBLookupComboBox>(form, "DBLookupComboBox2"); }
  DBLookupComboBox* originBox() const { return test::child<DBLookupComboBox>(form, "DBLookupComboBox3"); }
  double firstListedCompany() const {
    const int col = test::child<DBLookupComboBox>(form, "DBLookupComboBox1")
                        ->listSource()
                        ->dataSet()
                        ->fieldIndex(QStringLiteral("CODIGO_EMPRESA"));
    return test::child<DBLookupComboBox>(form, "DBLookupComboBox1")
        ->listSource()
        ->dataSet()
        ->cellValue(0, col)
        .toDouble();
  }

  test::ScriptedUser user;  // any message box the test did not expect fails it
  std::unique_ptr<TF_ProcessarContabilizacao> form;

  static inline Database* database_ = nullptr;
  static inline std::string originalCostAccounting_;
  static inline test::PgConnPtr fixtureLock_;
};

TEST_F(PostingWindowTest, WindowHasItsControlsWhereTheyBelong) {
  showFormFor(kOwner);
  EXPECT_EQ(form->objectName(), QStringLiteral("F_ProcessarContabilizacao"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Processar Contabilização"));
  EXPECT_EQ(form->size(), QSize(398, 210));

  struct Button {
    QToolButton* b;
    const char* text;
    const char* hint;
    int width;
  };
  for (const auto& b :
       {Button{test::child<QToolButton>(form, "b_processar"), "&Processar", "Processar a contabilização", 65},
        Button{test::child<QToolButton>(form, "b_inconsitencia"), "&Inconsistências", "Verificar inconsistências",
               94}}) {
    SCOPED_TRACE(b.text);
    EXPECT_EQ(b.b->text(), QString::fromUtf8(b.text));
    EXPECT_EQ(b.b->toolTip(), QString::fromUtf8(b.hint));
    EXPECT_EQ(b.b->size(), QSize(b.width, 26));
    EXPECT_TRUE(QFontInfo(b.b->font()).bold());
    EXPECT_EQ(b.b->parentWidget(), test::child<QToolBar>(form, "ToolBar1"));
  }
  // Tool bar, left to right: separator, Sair, divider, Processar, divider, Inconsistências.
  EXPECT_EQ(test::child<QToolButton>(form, "B_Sair")->x(), 1);
  EXPECT_EQ(test::child<QWidget>(form, "ToolButton1")->geometry(),
            QRect(66, test::child<QToolButton>(form, "B_Sair")->y(), 8, 26));
  EXPECT_EQ(test::child<QToolButton>(form, "b_processar")->x(), 74);
  EXPECT_EQ(test::child<QWidget>(form, "ToolButton2")->x(), 139);
  EXPECT_EQ(test::child<QToolButton>(form, "b_inconsitencia")->x(), 147);

  struct Row {
    QWidget* w;
    QRect geometry;
  };
  for (const auto& r : {Row{companyBox(), QRect(76, 75, 310, 21)}, Row{branchBox(), QRect(76, 98, 310, 21)},
                        Row{test::child<DateEdit>(form, "AdrockDateTimeEdit1"), QRect(76, 121, 140, 21)},
                        Row{test::child<DateEdit>(form, "AdrockDateTimeEdit2"), QRect(219, 121, 140, 21)},
                        Row{originBox(), QRect(76, 144, 189, 21)}}) {
    SCOPED_TRACE(r.w->objectName().toStdString());
    EXPECT_EQ(r.w->geometry(), r.geometry);
  }
  struct Label {
    QLabel* l;
    const char* text;
    int top;
  };
  for (const auto& l : {Label{test::child<QLabel>(form, "Label1"), "Empresa", 75},
                        Label{test::child<QLabel>(form, "Label2"), "Filial", 98},
                        Label{test::child<QLabel>(form, "Label21"), "Período", 121},
                        Label{test::child<QLabel>(form, "Label3"), "Origem", 144}}) {
    SCOPED_TRACE(l.text);
    EXPECT_EQ(l.l->text(), QString::fromUtf8(l.text));
    EXPECT_EQ(l.l->geometry().right() + 1, 71);
    EXPECT_EQ(l.l->y(), l.top);
    EXPECT_TRUE(l.l->alignment() & Qt::AlignRight);
  }
  EXPECT_EQ(form->estruturaPlanoContaValida(), 0);
}

TEST_F(PostingWindowTest, TabAndEnterFollowTheTabOrderAndWrap) {
  showFormFor(kOwner);
  const std::vector<QWidget*> order = {companyBox(),
                                       branchBox(),
                                       test::child<DateEdit>(form, "AdrockDateTimeEdit1"),
                                       test::child<DateEdit>(form, "AdrockDateTimeEdit2"),
                                       originBox(),
                                       companyBox()};
  for (int key : {int(Qt::Key_Tab), int(Qt::Key_Return)}) {
    SCOPED_TRACE(key);
    companyBox()->setFocus(Qt::OtherFocusReason);
    for (size_t i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
      QCoreApplication::processEvents();
      EXPECT_EQ(QApplication::focusWidget(), order[i]) << "step " << i;
    }
  }
}

struct PreselectionCase {
  const char* name;
  double sessionCompany;
  std::optional<double> shownCompany;  // none: the company box shows no text
  bool branchLoaded;
  bool branchLocked;
  double branchKey;
};

TEST_F(PostingWindowTest, ShowingPreselectsTheSessionsCompanyOrItsOwner) {
  const std::vector<PreselectionCase> cases = {
      {"plain branch: its owner", kPlainBranch, kOwner, true, false, 0},
      {"ordinary company: itself", kOwner, kOwner, true, false, 0},
      {"associated company: locked branch", kAssociated, kAssociated, true, true, kAssociatedId + 1},
      {"no preselection row", kUnknown, std::nullopt, false, false, 0},
      {"company not permitted", kForbidden, std::nullopt, false, false, 0},
  };
  const QDate today = QDate::currentDate();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    showFormFor(c.sessionCompany);
    if (c.shownCompany) {
      EXPECT_EQ(companyBox()->keyValue().toDouble(), *c.shownCompany);
      EXPECT_EQ(form->companyCode(), *c.shownCompany);
      EXPECT_EQ(companyBox()->currentText(), form->companyText());
      EXPECT_FALSE(companyBox()->currentText().isEmpty());
    } else {
      EXPECT_EQ(companyBox()->currentIndex(), -1);
      EXPECT_TRUE(companyBox()->currentText().isEmpty());
      EXPECT_THROW(form->companyCode(), SelectionError);  // never the list's first row
    }
    if (c.branchLoaded) {
      EXPECT_TRUE(test::child<DBLookupComboBox>(form, "DBLookupComboBox2")->listSource()->dataSet()->isOpen());
      EXPECT_EQ(form->branchKey(), c.branchKey);
      EXPECT_FALSE(branchBox()->currentText().isEmpty());
    } else {
      EXPECT_FALSE(test::child<DBLookupComboBox>(form, "DBLookupComboBox2")->listSource()->dataSet()->isOpen());
      EXPECT_EQ(branchBox()->count(), 0);
      EXPECT_THROW(form->branchKey(), SelectionError);
    }
    EXPECT_EQ(branchBox()->isEnabled(), !c.branchLocked);
    EXPECT_EQ(originBox()->currentText(), QStringLiteral("<Todas>"));
    EXPECT_EQ(form->origin(), 0);
    EXPECT_EQ(form->startDate(), today);
    EXPECT_EQ(form->endDate(), today);
  }
}

// The session's company is not in the list (not permitted, or no company at all): the box
// opens blank with the focus. Leaving it, by Tab, by a click on a date or on either button,
// loads no branch list, and both operations refuse with the focus back in the box, before
// any statement: never for the list's first company.
TEST_F(PostingWindowTest, ABlankCompanyBoxIsNoSelectionAndBothOperationsRefuse) {
  const QString branchMissing = QStringLiteral("É necessário informar a Filial!");
  struct Leaving {
    const char* how;
    std::function<void()> leave;
  };
  const std::vector<Leaving> ways = {
      {"tab", [&] { QTest::keyClick(companyBox(), Qt::Key_Tab); }},
      {"click on a date",
       [&] { QTest::mouseClick(test::child<DateEdit>(form, "AdrockDateTimeEdit1"), Qt::LeftButton); }},
      {"click on Processar",
       [&] {
         user.answer(MessageKind::Error, branchMissing);
         test::child<QToolButton>(form, "b_processar")->click();
       }},
      {"click on Inconsistências",
       [&] {
         user.answer(MessageKind::Error, branchMissing);
         test::child<QToolButton>(form, "b_inconsitencia")->click();
       }},
  };
  auto db = test::connectRaw();
  for (double session : {kForbidden, kUnknown}) {
    for (const auto& w : ways) {
      SCOPED_TRACE(std::to_string(qint64(session)) + ", " + w.how);
      showFormFor(session);
      ASSERT_TRUE(companyBox()->currentText().isEmpty());
      ASSERT_EQ(QApplication::focusWidget(), companyBox());
      const double first = firstListedCompany();
      const std::string entriesOfFirst =
          test::scalarRaw(db.get(), "select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = " +
                                        std::to_string(qint64(first)));
      const std::string runs = test::scalarRaw(db.get(), "select count(*) from tarvo_ctb.posting_run_history");

      StatementLog::instance().startCapture();
      w.leave();
      // Whatever leaving it did, the buttons now refuse as well.
      user.answer(MessageKind::Error, branchMissing);
      test::child<QToolButton>(form, "b_processar")->click();
      EXPECT_EQ(QApplication::focusWidget(), companyBox());
      user.answer(MessageKind::Error, branchMissing);
      QTest::mouseClick(test::child<QToolButton>(form, "b_inconsitencia"), Qt::LeftButton);
      EXPECT_EQ(QApplication::focusWidget(), companyBox());
      const auto sent = StatementLog::instance().takeCaptured();
      user.verify();

      EXPECT_TRUE(sent.empty()) << sent.front().oracleText.toStdString();
      EXPECT_FALSE(test::child<DBLookupComboBox>(form, "DBLookupComboBox2")->listSource()->dataSet()->isOpen());
      EXPECT_EQ(branchBox()->count(), 0);
      EXPECT_THROW(form->companyCode(), SelectionError);
      EXPECT_THROW(form->branchKey(), SelectionError);
      EXPECT_EQ(test::scalarRaw(db.get(), "select count(*) from tarvo_fis.lancamento_contabil where codigo_empresa = " +
                                              std::to_string(qint64(first))),
                entriesOfFirst);
      EXPECT_EQ(test::scalarRaw(db.get(), "select count(*) from tarvo_ctb.posting_run_history"), runs);
    }
  }
  // Choosing a company then loads its branches as usual.
  choose(companyBox(), QStringLiteral("TESTE DONA"));
  EXPECT_EQ(form->companyCode(), kOwner);
  EXPECT_EQ(form->branchKey(), 0);
  EXPECT_TRUE(test::child<DBLookupComboBox>(form, "DBLookupComboBox2")->listSource()->dataSet()->isOpen());
}

// The code before the name has at least two digits: one-digit codes get a zero, longer
// codes are written whole (never "##").
TEST_F(PostingWindowTest, CompaniesAreListedWithCodesOfAtLeastTwoDigits) {
  showFormFor(kOwner);
  const QStringList texts = itemTexts(companyBox());
  EXPECT_TRUE(texts.contains(QStringLiteral("01-Comercial Tarvo Ltda"))) << texts.join(", ").toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("9101-TESTE DONA"))) << texts.join(", ").toStdString();
  EXPECT_EQ(companyBox()->currentText(), QStringLiteral("9101-TESTE DONA"));
  EXPECT_EQ(form->companyText(), QStringLiteral("9101-TESTE DONA"));
}

TEST_F(PostingWindowTest, AnAssociatedCompanyLocksTheBranchBoxAndAnOrdinaryOneUnlocksIt) {
  showFormFor(kOwner);
  const QColor window = QApplication::palette().color(QPalette::Base);
  EXPECT_TRUE(branchBox()->isEnabled());

  choose(companyBox(), QStringLiteral("TESTE COLIGADA"));
  EXPECT_EQ(form->companyCode(), kAssociated);
  EXPECT_FALSE(branchBox()->isEnabled());
  EXPECT_EQ(branchBox()->boxColour(), QColor(212, 208, 200));  // the platform's inactive border
  EXPECT_NE(branchBox()->boxColour(), window);
  EXPECT_EQ(form->branchKey(), kAssociatedId + 1);
  EXPECT_TRUE(branchBox()->currentText().contains(QStringLiteral("TESTE COLIGADA")));
  EXPECT_EQ(test::child<DBLookupComboBox>(form, "DBLookupComboBox2")->listSource()->dataSet()->currentRow(), 0);
  // The batch command's rule is the window's: what the window preselects is accepted, what it
  // locks out is refused.
  const PostingSelectionService service = form->selectionService();
  const auto own = service.check({kAssociated, std::nullopt, 0, QDate(2025, 3, 1), QDate(2025, 3, 31)});
  ASSERT_TRUE(own.selection) << own.refusal.toStdString();
  EXPECT_EQ(own.selection->branchKey, form->branchKey());
  ASSERT_TRUE(form->selection());
  EXPECT_EQ(form->selection()->branchKey, own.selection->branchKey);
  for (double other : {0.0, 1.0}) {
    const auto refused = service.check({kAssociated, other, 0, QDate(2025, 3, 1), QDate(2025, 3, 31)});
    EXPECT_FALSE(refused.selection) << other;
    EXPECT_TRUE(refused.refusal.startsWith(QStringLiteral("A empresa 9103 é coligada")))
        << refused.refusal.toStdString();
  }

  choose(companyBox(), QStringLiteral("TESTE DONA"));
  EXPECT_EQ(form->companyCode(), kOwner);
  EXPECT_TRUE(branchBox()->isEnabled());
  EXPECT_EQ(branchBox()->boxColour(), window);
  EXPECT_EQ(form->branchKey(), 0);
  EXPECT_EQ(branchBox()->currentText(), QStringLiteral("<Todas>"));
}

TEST_F(PostingWindowTest, LeavingTheCompanyBoxWithoutAChoiceResetsTheBranch) {
  showFormFor(kOwner);
  struct Leaving {
    const char* how;
    std::function<void()> leave;
  };
  const std::vector<Leaving> ways = {
      {"drop-down closed without a choice", [&] { closeWithoutChoice(companyBox()); }},
      {"tab out of the company box",
       [&] {
         companyBox()->setFocus(Qt::OtherFocusReason);
         ASSERT_EQ(QApplication::focusWidget(), companyBox());
         QTest::keyClick(companyBox(), Qt::Key_Tab);
         EXPECT_EQ(QApplication::focusWidget(), branchBox());
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.how);
    choose(branchBox(), QStringLiteral("TESTE FILIAL"));
    ASSERT_EQ(form->branchKey(), kPlainBranchId + 1);
    StatementLog::instance().startCapture();
    w.leave();
    const auto sent = StatementLog::instance().takeCaptured();
    EXPECT_EQ(form->companyCode(), kOwner);  // unchanged
    EXPECT_EQ(form->branchKey(), 0);
    EXPECT_EQ(branchBox()->currentText(), QStringLiteral("<Todas>"));
    ASSERT_FALSE(sent.empty());  // the branch list was reloaded
    EXPECT_TRUE(sent.front().oracleText.startsWith(QStringLiteral("SELECT /*6033*/ * FROM (\n")));
  }
}

// What a repeated DBSync does to an open window: every data set of the connection closes.
TEST_F(PostingWindowTest, ClosedListsEmptyTheirBoxesAndTheSelectionIsNeverReadAsAll) {
  showFormFor(kOwner);
  ASSERT_GT(companyBox()->count(), 0);
  database_->closeDataSets();
  for (DBLookupComboBox* box : {companyBox(), branchBox(), originBox()}) {
    SCOPED_TRACE(box->objectName().toStdString());
    EXPECT_EQ(box->count(), 0);
    EXPECT_TRUE(box->currentText().isEmpty());
  }
  struct Getter {
    const char* name;
    std::function<void()> read;
    const char* text;
  };
  const std::vector<Getter> getters = {
      {"companyCode", [&] { form->companyCode(); }, "Nenhuma empresa selecionada"},
      {"companyText", [&] { form->companyText(); }, "Nenhuma empresa selecionada"},
      {"branchKey", [&] { form->branchKey(); }, "Nenhuma filial selecionada"},
      {"origin", [&] { form->origin(); }, "Nenhuma origem selecionada"},
  };
  for (const auto& g : getters) {
    SCOPED_TRACE(g.name);
    try {
      g.read();
      ADD_FAILURE() << "a closed list was read";
    } catch (const SelectionError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8(g.text))) << e.what();
    }
  }

  // The user leaves the emptied company box: the company change fails, and no branch list
  // is loaded for "all companies".
  std::vector<std::string> reported;
  setExceptionHook([&](const std::exception& e) { reported.emplace_back(e.what()); });
  StatementLog::instance().startCapture();
  companyBox()->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(companyBox(), Qt::Key_Tab);
  const auto sent = StatementLog::instance().takeCaptured();
  setExceptionHook({});
  EXPECT_TRUE(sent.empty()) << sent.front().oracleText.toStdString();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported.front().rfind("Nenhuma empresa selecionada", 0), 0u) << reported.front();
  EXPECT_EQ(branchBox()->count(), 0);
}

TEST_F(PostingWindowTest, AnEmptyListIsNoSelection) {
  showFormFor(kOwner);
  test::child<DBLookupComboBox>(form, "DBLookupComboBox3")
      ->listSource()
      ->dataSet()
      ->setSql({QStringLiteral("select 'x' descricao, 1 origem from dual where 1 = 0")});
  test::child<DBLookupComboBox>(form, "DBLookupComboBox3")->listSource()->dataSet()->open();
  EXPECT_EQ(originBox()->count(), 0);
  EXPECT_THROW(form->origin(), SelectionError);
}

// Opening the company drop-down with the mouse from another control changes nothing yet;
// closing it, with Esc as with a choice, runs the company change.
TEST_F(PostingWindowTest, TheCompanyChangeRunsWhenTheDropDownClosesAndNotWhenItOpens) {
  showFormFor(kOwner);
  choose(branchBox(), QStringLiteral("TESTE FILIAL"));
  test::child<DateEdit>(form, "AdrockDateTimeEdit1")->setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();

  StatementLog::instance().startCapture();
  QTest::mouseClick(companyBox(), Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_TRUE(companyBox()->view()->isVisible());
  const auto whileOpen = StatementLog::instance().takeCaptured();
  EXPECT_TRUE(whileOpen.empty()) << whileOpen.front().oracleText.toStdString();
  EXPECT_EQ(form->branchKey(), kPlainBranchId + 1);

  StatementLog::instance().startCapture();
  QTest::keyClick(QApplication::activePopupWidget()->focusWidget(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  const auto afterClose = StatementLog::instance().takeCaptured();
  ASSERT_FALSE(companyBox()->view()->isVisible());
  EXPECT_TRUE(form->isVisible());
  ASSERT_FALSE(afterClose.empty()) << "Esc closed the drop-down without the company change";
  EXPECT_TRUE(afterClose.front().oracleText.startsWith(QStringLiteral("SELECT /*6033*/ * FROM (\n")));
  EXPECT_EQ(form->branchKey(), 0);
  EXPECT_EQ(form->companyCode(), kOwner);
}

TEST_F(PostingWindowTest, BranchListAlwaysHoldsMatrizAndTodas) {
  showFormFor(kOwner);
  for (double company : {kOwner, kAssociated, kLonely}) {
    SCOPED_TRACE(company);
    companyBox()->setKeyValue(company);
    form->DBLookupComboBox1CloseUp();
    const QStringList texts = itemTexts(branchBox());
    EXPECT_TRUE(texts.contains(QStringLiteral("<Matriz>")));
    EXPECT_TRUE(texts.contains(QStringLiteral("<Todas>")));
    EXPECT_EQ(itemKeys(branchBox())[texts.indexOf(QStringLiteral("<Matriz>"))], 1);
    EXPECT_EQ(itemKeys(branchBox())[texts.indexOf(QStringLiteral("<Todas>"))], 0);
  }
  // The owner's plain branch is listed with its key one above its identifier.
  companyBox()->setKeyValue(kOwner);
  form->DBLookupComboBox1CloseUp();
  EXPECT_TRUE(holdsKey(branchBox(), kPlainBranchId + 1));
  const int row = branchBox()->findText(QStringLiteral("TESTE FILIAL"), Qt::MatchContains);
  ASSERT_GE(row, 0);
  EXPECT_EQ(branchBox()->itemText(row), QStringLiteral("( 02) TESTE FILIAL"));
}

TEST_F(PostingWindowTest, OriginsLeaveOutTheInternalOnesAndOfferCostAccountingOnlyWhenOn) {
  struct Setting {
    const char* value;
    bool offers15;
  };
  for (const auto& s : {Setting{"0", false}, Setting{"null", false}, Setting{"1", true}}) {
    SCOPED_TRACE(s.value);
    setCostAccounting(s.value);
    showFormFor(kOwner);
    const auto keys = itemKeys(originBox());
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(originBox()->itemText(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(keys.front(), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 0.0), 1);  // origin 0 itself is not offered
    EXPECT_FALSE(holdsKey(originBox(), 9));
    EXPECT_FALSE(holdsKey(originBox(), 99));
    EXPECT_TRUE(holdsKey(originBox(), 61));
    EXPECT_EQ(holdsKey(originBox(), 15), s.offers15);
    const QStringList texts = itemTexts(originBox());
    EXPECT_TRUE(texts.contains(QStringLiteral("( 61) TESTE ORIGEM")));
  }
  setCostAccounting("0");
}

TEST_F(PostingWindowTest, ChoosingAnOriginMovesItsListToThatRow) {
  showFormFor(kOwner);
  choose(originBox(), QStringLiteral("TESTE ORIGEM"));
  EXPECT_EQ(form->origin(), 61);
  EXPECT_EQ(originBox()->keyValue().toDouble(), 61);
}

// The statements, as the library sends them to the ERP's Oracle database.
struct StatementCase {
  const char* name;
  QStringList lines;  // in order; none breaks across lines
  bool exact;         // the text is exactly these lines
};

TEST_F(PostingWindowTest, StatementsAreSentWithTheirExactTexts) {
  setSessionCompany(kOwner);
  form = CreateForm<TF_ProcessarContabilizacao>();
  StatementLog::instance().startCapture();
  form->show();
  const auto sent = StatementLog::instance().takeCaptured();

  const std::vector<StatementCase> cases = {
      {"company list",
       {"SELECT /*6033*/ * FROM(", "to_char(CODIGO_EMPRESA,'FM9999999999999900') || '-' || RAZAO_SOCIAL EMPRESA",
        "WHERE CODIGO_EMPRESA NOT IN (",
        "SELECT CODIGO_EMPRESA_FILIAL FROM TARVO_FIS.FILIAL WHERE CODIGO_EMPRESA <> CODIGO_EMPRESA_FILIAL AND COLIGADA = 0)",
        "ORDER BY RAZAO_SOCIAL", "WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)"},
       false},
      {"origin list",
       {"select /*6033*/ * from(", "select '(' || to_char(id_origem,'00') ||')' || ' ' || descricao descricao,",
        "id_origem origem", "where id_origem not in (0,9,15,99)", "union all",
        "select '(' || to_char(id_origem,'00') ||')' || ' ' || descricao descricao,", "id_origem origem",
        "tarvo.config_tarvo c", "where id_origem in (15)", "AND nvl(c.utiliza_ctb_custo,0) = 1", "union all",
        "select '<Todas>' descricao,", "0 origem", "from dual", ")order by origem"},
       false},
      {"company preselection",
       {"SELECT CODIGO_EMPRESA FROM (", "SELECT CODIGO_EMPRESA", "TARVO_FIS.FILIAL",
        "WHERE CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA", "AND COLIGADA = 0", "UNION ALL", "SELECT CODIGO_EMPRESA",
        "TARVO_FIS.EMPRESA", "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA", ") WHERE ROWNUM = 1"},
       false},
      {"branch list",
       {"SELECT /*6033*/ * FROM (",
        "SELECT (F.ID_FILIAL + 1) ID_FILIAL,",
        "F.CODIGO_EMPRESA",
        "F.CODIGO_EMPRESA_FILIAL",
        "F.CODIGO_FILIAL",
        "'('||TO_CHAR(F.CODIGO_FILIAL,'09')||') '||E.RAZAO_SOCIAL RAZAO_SOCIAL",
        "TARVO_FIS.FILIAL F",
        "TARVO_FIS.EMPRESA E",
        "(F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA)",
        "AND (F.CODIGO_EMPRESA_FILIAL = DECODE(:CODIGO_EMPRESA,0,F.CODIGO_EMPRESA,:CODIGO_EMPRESA))",
        "AND F.CODIGO_EMPRESA_FILIAL IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)",
        "AND COLIGADA = 1",
        "UNION ALL",
        "SELECT (F.ID_FILIAL + 1) ID_FILIAL,",
        "(F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA)",
        "AND (F.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,F.CODIGO_EMPRESA,:CODIGO_EMPRESA))",
        "AND F.CODIGO_EMPRESA_FILIAL IN (SELECT CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS)",
        "AND COLIGADA = 0",
        "UNION ALL",
        "SELECT (1),(1),(1),(1), '<Matriz>', 1 FROM DUAL",
        "UNION ALL",
        "SELECT (0),(0),(0),(0), '<Todas>', 1 FROM DUAL",
        "ORDER BY ordenar,RAZAO_SOCIAL"},
       false},
      {"associated company",
       {" select /*6033*/ 1 from tarvo_fis.filial ", "  where codigo_empresa_filial = :codigo_empresa ",
        "    and coligada = 1 "},
       true},
  };
  // Each statement is told by its first line; they run in this order.
  size_t next = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    while (next < sent.size() && !sent[next].oracleText.startsWith(c.lines.front() + QLatin1Char('\n'))) ++next;
    ASSERT_LT(next, sent.size()) << "not sent, or out of order";
    const StatementLogEntry& entry = sent[next++];
    const QStringList textLines = entry.oracleText.split(QLatin1Char('\n'));
    if (c.exact)
      EXPECT_EQ(textLines, c.lines);
    else
      EXPECT_EQ(textLines.back(), c.lines.back());
    qsizetype at = 0;
    for (const QString& piece : c.lines) {
      const qsizetype found = entry.oracleText.indexOf(piece, at);
      EXPECT_GE(found, 0) << "missing or out of order: " << piece.toStdString();
      if (found >= 0) at = found + piece.size();
    }
    // One value per parameter name, however often the name occurs.
    const bool hasCompanyParameter = entry.oracleText.contains(QStringLiteral(":CODIGO_EMPRESA"), Qt::CaseInsensitive);
    EXPECT_EQ(entry.boundValues.size(), hasCompanyParameter ? 1 : 0);
    if (hasCompanyParameter) {
      EXPECT_TRUE(entry.boundValues.front().contains(QStringLiteral("9101")));
    }
  }
}

TEST_F(PostingWindowTest, DateEditorsTakeTypedDatesAndCanBeEmptied) {
  showFormFor(kOwner);
  DateEdit* start = test::child<DateEdit>(form, "AdrockDateTimeEdit1");
  DateEdit* end = test::child<DateEdit>(form, "AdrockDateTimeEdit2");

  start->setFocus(Qt::OtherFocusReason);
  start->selectAll();
  QTest::keyClick(start, Qt::Key_Delete);
  EXPECT_EQ(form->startDate(), std::nullopt);

  QTest::keyClick(start, Qt::Key_Home);
  QTest::keyClicks(start, QStringLiteral("01022024"));
  EXPECT_EQ(start->text(), QStringLiteral("01/02/2024"));
  EXPECT_EQ(form->startDate(), QDate(2024, 2, 1));

  // Not a date: none, and the text stays as typed when the focus leaves (no other date
  // is put back behind the user's back).
  QTest::keyClick(start, Qt::Key_Home);
  QTest::keyClicks(start, QStringLiteral("31022024"));
  EXPECT_EQ(form->startDate(), std::nullopt);
  QTest::keyClick(start, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), end);
  EXPECT_EQ(start->text(), QStringLiteral("31/02/2024"));
  EXPECT_EQ(form->startDate(), std::nullopt);

  // Emptied and left: stays empty.
  end->clear();
  QTest::keyClick(end, Qt::Key_Return);
  EXPECT_EQ(form->endDate(), std::nullopt);
  EXPECT_EQ(start->text(), QStringLiteral("31/02/2024"));
}

TEST_F(PostingWindowTest, DateEditorOpensACalendarAndTakesItsChoice) {
  showFormFor(kOwner);
  DateEdit* start = test::child<DateEdit>(form, "AdrockDateTimeEdit1");
  start->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(start, Qt::Key_F4);
  QCalendarWidget* calendar = start->calendar();
  ASSERT_TRUE(calendar->isVisible());
  // Esc in the calendar closes the calendar only.
  QTest::keyClick(QApplication::activePopupWidget()->focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(calendar->isVisible());
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->startDate(), QDate::currentDate());

  start->showCalendar();
  ASSERT_TRUE(calendar->isVisible());
  EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
  calendar->setSelectedDate(QDate(2023, 12, 15));
  emit calendar->activated(calendar->selectedDate());
  EXPECT_FALSE(calendar->isVisible());
  EXPECT_EQ(form->startDate(), QDate(2023, 12, 15));
  EXPECT_EQ(start->text(), QStringLiteral("15/12/2023"));
}

// The calendar speaks the window's language on any system (here the program's locale is
// Russian): its month and day names and its first day of the week, also when the language
// changes while the window is open.
TEST_F(PostingWindowTest, TheCalendarSpeaksTheWindowsLanguageWhateverTheSystemLocale) {
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  showFormFor(kOwner);
  DateEdit* start = test::child<DateEdit>(form, "AdrockDateTimeEdit1");
  start->setDate(QDate(2023, 12, 15));
  const struct {
    int language;
    QLocale locale;
    const char* december;
    Qt::DayOfWeek firstDay;
  } cases[] = {{2, QLocale(QLocale::Spanish, QLocale::Spain), "diciembre", Qt::Monday},
               {3, QLocale(QLocale::English, QLocale::UnitedStates), "December", Qt::Sunday},
               {1, QLocale(QLocale::Portuguese, QLocale::Brazil), "dezembro", Qt::Sunday}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    ApplicationContext::instance().setLanguage(c.language);
    start->showCalendar();
    QCalendarWidget* calendar = start->calendar();
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->locale(), c.locale);
    EXPECT_EQ(calendar->firstDayOfWeek(), c.firstDay);
    EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    // What the user reads: the month's and the days' names.
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QString::fromUtf8(c.december));
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->model()->index(0, 0).data().toString(), c.locale.dayName(c.firstDay, QLocale::ShortFormat));
    const auto lastDay = Qt::DayOfWeek(c.firstDay == Qt::Monday ? Qt::Sunday : Qt::Saturday);
    EXPECT_EQ(days->model()->index(0, 6).data().toString(), c.locale.dayName(lastDay, QLocale::ShortFormat));
    QTest::keyClick(QApplication::activePopupWidget()->focusWidget(), Qt::Key_Escape);
  }
  QLocale::setDefault(previous);
}

// The lists' "all" and "head office" rows come from the statements in Portuguese; the boxes
// show them in the window's language, also after a change of language with the window open.
TEST_F(PostingWindowTest, TheListsAllAndHeadOfficeRowsReadInTheWindowsLanguage) {
  showFormFor(kOwner);
  const auto items = [](QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
  };
  ASSERT_TRUE(branchBox()->listSource()->dataSet()->isOpen());
  const QStringList portuguese = items(branchBox());
  ASSERT_TRUE(portuguese.contains(QStringLiteral("<Todas>")) && portuguese.contains(QStringLiteral("<Matriz>")))
      << portuguese.join(u'|').toStdString();
  const struct {
    int language;
    const char *all, *headOffice;
  } cases[] = {{3, "<All>", "<Head office>"}, {2, "<Todas>", "<Matriz>"}, {1, "<Todas>", "<Matriz>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    ApplicationContext::instance().setLanguage(c.language);
    QStringList expected = portuguese;
    expected.replace(expected.indexOf(QStringLiteral("<Todas>")), QString::fromUtf8(c.all));
    expected.replace(expected.indexOf(QStringLiteral("<Matriz>")), QString::fromUtf8(c.headOffice));
    EXPECT_EQ(items(branchBox()), expected);
    if (originBox()->count() > 0) {
      EXPECT_EQ(originBox()->itemText(0), QString::fromUtf8(c.all));
    }
  }
}

// Walking with Enter shows where the focus is on every control: the list boxes as the date
// editors (each looks different with the focus than without it).
TEST_F(PostingWindowTest, TheFocusIsVisibleOnEveryControlWhenWalkingWithEnter) {
  showFormFor(kOwner);
  const std::vector<QWidget*> order = {companyBox(), branchBox(), test::child<DateEdit>(form, "AdrockDateTimeEdit1"),
                                       test::child<DateEdit>(form, "AdrockDateTimeEdit2"), originBox()};
  std::vector<QImage> unfocused;
  form->setFocus(Qt::OtherFocusReason);  // the window itself: no control has the focus
  for (QWidget* w : order) unfocused.push_back(w->grab().toImage());
  companyBox()->setFocus(Qt::OtherFocusReason);
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]->objectName().toStdString());
    ASSERT_EQ(QApplication::focusWidget(), order[i]);
    EXPECT_NE(order[i]->grab().toImage(), unfocused[i]) << "the focus does not show";
    QTest::keyClick(order[i], Qt::Key_Return);
  }
}

// Renames a table for the life of the object, so that statements on it fail.
class MissingTable {
public:
  MissingTable(std::string table, std::string hiddenName) : table_(std::move(table)), hidden_(std::move(hiddenName)) {
    auto c = test::connectRaw();
    test::execRaw(c.get(), "alter table " + table_ + " rename to " + hidden_);
  }
  ~MissingTable() {
    auto c = test::connectRaw();
    const std::string schema = table_.substr(0, table_.find('.') + 1);
    const std::string name = table_.substr(table_.find('.') + 1);
    test::execRaw(c.get(), "alter table " + schema + hidden_ + " rename to " + name);
  }

private:
  std::string table_;
  std::string hidden_;
};

TEST_F(PostingWindowTest, AFailingListQueryReachesTheErrorHookAndTheWindowStaysOpen) {
  std::vector<std::string> reported;
  setExceptionHook([&](const std::exception& e) { reported.emplace_back(e.what()); });
  {
    MissingTable hidden("tarvo_fis.origem", "origem_escondida");
    showFormFor(kOwner);
  }
  setExceptionHook({});
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported.front().find("origem"), std::string::npos) << reported.front();
  EXPECT_TRUE(form->isVisible());
  // The company list came before the failure; nothing after it ran.
  EXPECT_GT(companyBox()->count(), 0);
  EXPECT_EQ(originBox()->count(), 0);
  EXPECT_FALSE(test::child<DBLookupComboBox>(form, "DBLookupComboBox2")->listSource()->dataSet()->isOpen());
  EXPECT_TRUE(form->startDate() == std::nullopt);
}

TEST_F(PostingWindowTest, LibraryWideReferenceIsTheWindowCreatedLast) {
  showFormFor(kOwner);
  std::unique_ptr<TF_ProcessarContabilizacao> second(CreateForm<TF_ProcessarContabilizacao>());
  EXPECT_EQ(F_ProcessarContabilizacao, second.get());
  second.reset();
  EXPECT_EQ(F_ProcessarContabilizacao, nullptr);
}

TEST_F(PostingWindowTest, EscClosesAModalShowingWithCancel) {
  setSessionCompany(kOwner);
  form = CreateForm<TF_ProcessarContabilizacao>();
  user.actIn(QStringLiteral("F_ProcessarContabilizacao"), [](QDialog* window) {
    auto* f = static_cast<TF_ProcessarContabilizacao*>(window);
    QApplication::setActiveWindow(f);
    test::child<DateEdit>(f, "AdrockDateTimeEdit1")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(test::child<DateEdit>(f, "AdrockDateTimeEdit1"), Qt::Key_Escape);
  });
  EXPECT_EQ(Dialogs::current().showModal(form.get()), ModalResult::Cancel);
  EXPECT_EQ(user.windows(), QStringList{QStringLiteral("F_ProcessarContabilizacao")});
}

}  // namespace
