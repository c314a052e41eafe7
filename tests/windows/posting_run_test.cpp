// The posting run ("&Processar") driven like a user: the window, the scripted user
// answering every question, and the database read back afterwards.
#include "WindowChildren.h"
#include "DataSource.h"
#include "PostingPipeline.h"
#include "PostingRunFixture.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "TF_ValidacaoEstruturaPlanoContas.h"

#include "DBLookupComboBox.h"
#include "DateEdit.h"
#include "Query.h"
#include "StatementFaults.h"
#include "StatementLog.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <vector>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The error the scripted user expects when no branch list could be opened, for either button; only
// WithoutABranchListNeitherOperationRuns queues it.
const QString kBranchMissing = QStringLiteral("É necessário informar a Filial!");

// The statements a step sent, told by a piece of their text.
int countSent(const std::vector<StatementLogEntry>& sent, const QString& piece) {
  // Counts every captured entry whose Oracle text holds the piece as a plain, case-sensitive
  // substring, so "DELETE FROM" does not match a lower-case "delete from".
  int n = 0;
  for (const auto& e : sent)
    if (e.oracleText.contains(piece)) ++n;
  return n;
}

// Returns the first matching entry in capture order, or null when none matches; the pointer aims
// into `sent`, so it is only valid while that vector lives and is not reassigned.
const StatementLogEntry* findSent(const std::vector<StatementLogEntry>& sent, const QString& piece) {
  for (const auto& e : sent)
    if (e.oracleText.contains(piece)) return &e;
  return nullptr;
}

// Adds nothing to the fixture: every helper used below (`form`, `user`, `openWindowFor`, the
// readers of the tables) comes from PostingRunFixture.
class PostingRunTest : public PostingRunFixture {};

// A one-day period with a single balanced document: the run asks only the confirmation and the
// closing notice, with no validation window and no viewer in between.
TEST_F(PostingRunTest, SameDayPeriodPostsStraightAfterTheConfirmation) {
  openWindowFor(kGera);
  selectPeriod(QStringLiteral("10/03/2025"), QStringLiteral("10/03/2025"));
  // Answers are queued in the order the dialogs are expected; each is consumed by the next
  // matching message.
  user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
  user.answer(MessageKind::Information, kDone);
  StatementLog::instance().startCapture();
  clickProcessar();
  const auto sent = StatementLog::instance().takeCaptured();

  EXPECT_TRUE(user.windows().isEmpty());  // no validation window, no viewer
  // Both sides of the one balanced document are committed, and the findings table stays empty with
  // the pending flag at 0.
  EXPECT_EQ(committedEntries(kGera), 2);  // 960001, debit and credit
  EXPECT_EQ(findingsRows(), 0);
  EXPECT_EQ(form->estruturaPlanoContaValida(), 0);

  // The generation block as the ERP's database receives it.
  const StatementLogEntry* gera = findSent(sent, QStringLiteral("gera_contabilizacao"));
  ASSERT_NE(gera, nullptr);
  // generationBlock(true) is the form that carries its own commit; the simulation compares against
  // generationBlock(false). The literal list that follows pins the exact lines, trailing spaces
  // included.
  EXPECT_EQ(gera->oracleText.split(QLatin1Char('\n')), PostingPipeline::generationBlock(true));
  EXPECT_EQ(gera->oracleText.split(QLatin1Char('\n')),
            (QStringList{QStringLiteral("BEGIN "),
                         QStringLiteral(" tarvo_fis.pkg_contabilizacao.gera_contabilizacao(:codigo_empresa, "
                                        ":id_filial, :data_inicial, :data_final, :id_origem); "),
                         QStringLiteral(" commit; "), QStringLiteral("END; ")}));
  // Joined and converted to std::string so a mismatch prints all five bindings at once. The start
  // date binds as a date and the end as a datetime at midnight; branch and origin bind as 0
  // (float).
  EXPECT_EQ(gera->boundValues.join(QLatin1Char('|')).toStdString(),
            (QStringList{QStringLiteral("CODIGO_EMPRESA=9601 (float)"), QStringLiteral("ID_FILIAL=0 (float)"),
                         QStringLiteral("DATA_INICIAL=2025-03-10 (date)"),
                         QStringLiteral("DATA_FINAL=2025-03-10 00:00:00.000 (datetime)"),
                         QStringLiteral("ID_ORIGEM=0 (float)")})
                .join(QLatin1Char('|'))
                .toStdString());
  // Found by the exact inner line, leading and trailing spaces included, so a delete sent in any
  // other form would not be picked up.
  const StatementLogEntry* emptying =
      findSent(sent, QStringLiteral(" DELETE FROM tarvo_fis.inconsistencia_contabilizacao; "));
  ASSERT_NE(emptying, nullptr);
  EXPECT_EQ(
      emptying->oracleText.split(QLatin1Char('\n')),
      (QStringList{QStringLiteral("BEGIN "), QStringLiteral(" DELETE FROM tarvo_fis.inconsistencia_contabilizacao; "),
                   QStringLiteral("END; ")}));
  // Both pointers aim into the same vector, so a lower address means an earlier capture: the
  // emptying was sent before the generation.
  EXPECT_LT(emptying, gera);  // emptied first
}

// One refused period: the two typed texts and the error the user must see.
struct PeriodCase {
  const char* name;
  const char* start;  // "" clears the editor
  const char* end;
  const char* message;
};

// One window serves all cases in turn; each case sends no statement and leaves the finding
// inserted before the loop untouched.
TEST_F(PostingRunTest, AnInvalidPeriodIsRefusedBeforeAnyStatement) {
  const std::vector<PeriodCase> cases = {
      // A date that does not exist reads as none: refused, and left for the user to see.
      {"impossible start", "31/02/2025", "31/03/2025", "Período inicial e/ou final inválido !"},
      {"impossible end", "01/02/2025", "29/02/2025", "Período inicial e/ou final inválido !"},
      {"start cleared", "", "31/03/2025", "Período inicial e/ou final inválido !"},
      {"end cleared", "01/03/2025", "", "Período inicial e/ou final inválido !"},
      {"both cleared", "", "", "Período inicial e/ou final inválido !"},
      {"end before start", "02/03/2025", "01/03/2025", "Período inicial não pode ser maior que o final !"},
  };
  openWindowFor(kGera);
  // Inserted once, before the loop; the last checks prove that no refused case emptied the table.
  insertFinding(QStringLiteral("ANTERIOR"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    selectPeriod(QString::fromUtf8(c.start), QString::fromUtf8(c.end));
    // Exactly one error is expected per case; user.verify() fails if it was not shown or if
    // something else appeared.
    user.answer(MessageKind::Error, QString::fromUtf8(c.message));
    StatementLog::instance().startCapture();
    clickProcessar();
    const auto sent = StatementLog::instance().takeCaptured();
    user.verify();
    // The streamed message is only evaluated when the expectation fails, that is when `sent` is
    // non-empty, so front() is never called on an empty vector.
    EXPECT_TRUE(sent.empty()) << sent.front().oracleText.toStdString();
    // On every refusal, focus returns to the start editor, whichever of the two dates was at
    // fault.
    EXPECT_EQ(QApplication::focusWidget(), test::child<DateEdit>(form, "AdrockDateTimeEdit1"));
    // The editors hold what the user typed, not another date put back.
    for (const auto& [editor, typed] : {std::pair{test::child<DateEdit>(form, "AdrockDateTimeEdit1"), c.start},
                                        std::pair{test::child<DateEdit>(form, "AdrockDateTimeEdit2"), c.end}}) {
      // An empty typed text means the editor was cleared; its display is not compared, only dates
      // the user actually typed.
      if (*typed) {
        EXPECT_EQ(editor->text().toStdString(), typed);
      }
    }
  }
  EXPECT_EQ(findingDocuments(), QStringList{QStringLiteral("ANTERIOR")});
  EXPECT_EQ(committedEntries(kGera), 0);
}

// How the user answers the question about viewing findings, and whether the viewer must therefore
// appear.
struct FindingsAnswerCase {
  const char* name;
  ModalResult answer;
  bool viewerShown;
};

// Same data both times: one balanced document is committed and two unbalanced ones become
// findings, whatever the answer about viewing them.
TEST_F(PostingRunTest, AGenerationWithFindingsOffersThemAndCommitsTheRest) {
  for (const auto& c : {FindingsAnswerCase{"Yes: viewer", ModalResult::Yes, true},
                        FindingsAnswerCase{"No: no viewer", ModalResult::No, false}}) {
    SCOPED_TRACE(c.name);
    openWindowFor(kGera);
    selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
    // Read before the run so the viewer's heading can be compared with what the window showed when
    // the button was pressed.
    const QString companyText = form->companyText();
    ViewerSeen seen;
    user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
    user.answer(MessageKind::Information, kViewQuestion, c.answer);
    // The viewer expectation is only registered for Yes; with No, `seen.shown` stays false and the
    // check below confirms no viewer opened.
    if (c.viewerShown) expectViewer(seen);
    user.answer(MessageKind::Information, kDone);
    clickProcessar();
    user.verify();

    EXPECT_EQ(seen.shown, c.viewerShown);
    if (c.viewerShown) {
      EXPECT_EQ(seen.rows, 2);
      EXPECT_EQ(seen.documentos, (QStringList{QStringLiteral("T960002"), QStringLiteral("T960003")}));
      EXPECT_EQ(seen.empresa, companyText);
      EXPECT_EQ(seen.periodo, QStringLiteral("01/03/2025 a 31/03/2025"));
    }
    EXPECT_EQ(user.windows().contains(QStringLiteral("F_ValidacaoEstruturaPlanoContas")), false);
    // Two rows, the debit and credit of the balanced document; T960002 and T960003 stay as
    // findings instead.
    EXPECT_EQ(committedEntries(kGera), 2);  // the balanced document only
    EXPECT_EQ(findingDocuments(), (QStringList{QStringLiteral("T960002"), QStringLiteral("T960003")}));
    EXPECT_EQ(form->estruturaPlanoContaValida(), 0);
    // The viewer's global pointer is back to null once the viewer has closed.
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);  // released
  }
}

// Declining the confirmation still lets the run's closing check empty the findings table, so the
// earlier finding is gone too.
TEST_F(PostingRunTest, AnsweringNoToTheConfirmationGeneratesNothingAndLeavesTheTableEmpty) {
  openWindowFor(kGera);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  insertFinding(QStringLiteral("ANTERIOR"));
  user.answer(MessageKind::Information, kConfirm, ModalResult::No);
  StatementLog::instance().startCapture();
  clickProcessar();
  const auto sent = StatementLog::instance().takeCaptured();
  // The confirmation is the only message shown: no closing notice follows a No.
  EXPECT_EQ(user.messages(), QStringList{kConfirm});
  EXPECT_EQ(countSent(sent, QStringLiteral("gera_contabilizacao")), 0);
  EXPECT_EQ(findingsRows(), 0);  // the closing check emptied it
  EXPECT_EQ(committedEntries(kGera), 0);
}

// kRevalida's accounts are marked invalid; the validation window fixes them, so the run proceeds
// to the confirmation and posts.
TEST_F(PostingRunTest, AValidationThatLeavesNoFindingGoesOnToTheClosingCheck) {
  openWindowFor(kRevalida);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  expectValidation();
  user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
  user.answer(MessageKind::Information, kDone);
  StatementLog::instance().startCapture();
  clickProcessar();
  const auto sent = StatementLog::instance().takeCaptured();

  EXPECT_EQ(user.windows(), QStringList{QStringLiteral("F_ValidacaoEstruturaPlanoContas")});
  EXPECT_EQ(F_ValidacaoEstruturaPlanoContas, nullptr);  // released
  // A separate raw connection reads what the validation actually committed for account 960402.
  auto c = connectRaw();
  EXPECT_EQ(
      scalarRaw(c.get(), "select estrutura_valida from tarvo_fis.conta_contabil where codigo_conta_contabil = 960402"),
      "1");
  EXPECT_EQ(committedEntries(kRevalida), 2);
  // The count after the validation, then the closing check's own emptying before its query.
  const StatementLogEntry* count = findSent(sent, QStringLiteral("select count(i.codigo_empresa)qtde"));
  const StatementLogEntry* closing = findSent(sent, QStringLiteral("select distinct"));
  // Both statements must exist before their addresses are compared for order.
  ASSERT_NE(count, nullptr);
  ASSERT_NE(closing, nullptr);
  EXPECT_LT(count, closing);
  // Checked against the pipeline's own statement and against its literal text, so neither can
  // drift unnoticed.
  EXPECT_EQ(count->oracleText, PostingPipeline::countStatement().join(QLatin1Char('\n')));
  EXPECT_EQ(count->oracleText, QStringLiteral("select count(i.codigo_empresa)qtde\n"
                                              "from tarvo_fis.inconsistencia_contabilizacao i"));
}

// kEstrutura keeps account 1.1.1 invalid after validation: the run stops before the confirmation
// and leaves the pending flag at 1.
TEST_F(PostingRunTest, FindingsLeftByTheValidationStopTheRunAndStayPendingForTheSimulation) {
  openWindowFor(kEstrutura);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  ViewerSeen seen;
  expectValidation();
  // No answer to kConfirm is queued; the check on messages below proves it was never asked.
  user.answer(MessageKind::Information, kViewQuestion, ModalResult::Yes);
  expectViewer(seen);
  StatementLog::instance().startCapture();
  clickProcessar();
  auto sent = StatementLog::instance().takeCaptured();
  user.verify();
  EXPECT_EQ(seen.documentos, QStringList{QStringLiteral("1.1.1")});
  EXPECT_FALSE(user.messages().contains(kConfirm));
  EXPECT_EQ(countSent(sent, QStringLiteral("select distinct")), 0);  // no closing check
  EXPECT_EQ(countSent(sent, QStringLiteral("gera_contabilizacao")), 0);
  // The flag at 1 is what makes the later simulation show the pending findings instead of
  // generating.
  EXPECT_EQ(form->estruturaPlanoContaValida(), 1);

  // Another company and period: the simulation still shows those findings, generating nothing.
  chooseCompany(kGera);
  // A different company and period are chosen on purpose: the pending findings are still what the
  // viewer shows.
  selectPeriod(QStringLiteral("01/01/2025"), QStringLiteral("31/12/2025"));
  ViewerSeen pending;
  expectViewer(pending);
  StatementLog::instance().startCapture();
  clickInconsistencias();
  // Reassigned, which is why `sent` was declared without const.
  sent = StatementLog::instance().takeCaptured();
  user.verify();
  EXPECT_EQ(pending.documentos, QStringList{QStringLiteral("1.1.1")});
  EXPECT_EQ(countSent(sent, QStringLiteral("gera_contabilizacao")), 0);
  EXPECT_EQ(countSent(sent, QStringLiteral("DELETE FROM")), 0);
  EXPECT_EQ(findingDocuments(), QStringList{QStringLiteral("1.1.1")});

  // The next posting run clears the pending state.
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  // Even a run declined at the confirmation resets the pending flag.
  user.answer(MessageKind::Information, kConfirm, ModalResult::No);
  clickProcessar();
  EXPECT_EQ(form->estruturaPlanoContaValida(), 0);
}

// Two non-modal posting windows open on different companies, each with accounts marked
// invalid: "&Processar" re-validates the company of the window whose button was pressed,
// whichever of them was created last.
TEST_F(PostingRunTest, WithTwoWindowsOpenTheValidationIsOfTheCompanyOfTheWindowPressed) {
  // Chooses which of the two windows gets its button pressed.
  struct Case {
    const char* name;
    bool pressFirstCreated;
  };
  for (const Case& c : {Case{"first created: 9602, whose 1.1.1 stays invalid", true},
                        Case{"last created: 9604, whose 1.1 becomes valid", false}}) {
    SCOPED_TRACE(c.name);
    auto conn = connectRaw();
    // Returns the stored value as text, "0" or "1", read outside the application's own connection.
    auto validity = [&](int account) {
      return scalarRaw(conn.get(),
                       "select estrutura_valida from tarvo_fis.conta_contabil "
                       "where codigo_conta_contabil = " +
                           std::to_string(account));
    };
    // Both accounts are made invalid again on every iteration, so each case starts from the same
    // state whatever the previous one validated.
    execRaw(conn.get(),
            "update tarvo_fis.conta_contabil set estrutura_valida = 0 "
            "where codigo_conta_contabil in (960202, 960402)");
    host_->exec("delete from tarvo_fis.inconsistencia_contabilizacao");
    openWindowFor(kEstrutura);
    selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
    // `form` is emptied so the next openWindowFor builds a second window instead of replacing this
    // one.
    std::unique_ptr<TF_ProcessarContabilizacao> first = std::move(form);
    openWindowFor(kRevalida);
    selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
    std::unique_ptr<TF_ProcessarContabilizacao> last = std::move(form);
    // The global points at the last window created; pressing the first shows the run does not take
    // its company from that global.
    ASSERT_EQ(F_ProcessarContabilizacao, last.get());
    // The fixture's helpers act in `form`: the window whose button is pressed.
    std::unique_ptr<TF_ProcessarContabilizacao>& other = c.pressFirstCreated ? last : first;
    form = std::move(c.pressFirstCreated ? first : last);
    // The click only reaches the pressed window once it is active, so the test waits for that
    // before going on.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    expectValidation();
    // The pressed company decides the dialog: kEstrutura leaves finding 1.1.1 and asks about
    // viewing it; kRevalida becomes valid and reaches the confirmation. Either way the answer is
    // No.
    if (c.pressFirstCreated)
      user.answer(MessageKind::Information, kViewQuestion, ModalResult::No);
    else
      user.answer(MessageKind::Information, kConfirm, ModalResult::No);
    StatementLog::instance().startCapture();
    clickProcessar();
    const auto sent = StatementLog::instance().takeCaptured();
    user.verify();

    // The validation's query is identified by "qtde_total"; its single binding is the pressed
    // window's company.
    const StatementLogEntry* roots = findSent(sent, QStringLiteral("qtde_total"));
    ASSERT_NE(roots, nullptr);
    const double pressed = c.pressFirstCreated ? kEstrutura : kRevalida;
    // qint64 prints the company code without a fraction, matching how the log writes a float
    // binding.
    EXPECT_EQ(roots->boundValues, QStringList{QStringLiteral("CODIGO_EMPRESA=%1 (float)").arg(qint64(pressed))});
    if (c.pressFirstCreated) {
      EXPECT_EQ(validity(960402), "0");  // the other window's company was left alone
      EXPECT_EQ(validity(960202), "0");
      EXPECT_EQ(findingDocuments(), QStringList{QStringLiteral("1.1.1")});
      EXPECT_EQ(form->estruturaPlanoContaValida(), 1);
    } else {
      EXPECT_EQ(validity(960402), "1");
      EXPECT_EQ(validity(960202), "0");  // the other window's company was left alone
      EXPECT_TRUE(findingDocuments().isEmpty());
    }
    // The window not pressed kept its flag at 0 in both cases.
    EXPECT_EQ(other->estruturaPlanoContaValida(), 0);  // the other window ran nothing
    EXPECT_EQ(committedEntries(kEstrutura) + committedEntries(kRevalida), 0);
    // Both windows are destroyed before the next iteration opens new ones.
    other.reset();
    form.reset();
  }
}

// kEncerrada's period falls in a closed year: the closing check writes finding EX2023 and the run
// stops before the confirmation.
TEST_F(PostingRunTest, ABlockingClosingShowsItsFindingAndGeneratesNothing) {
  openWindowFor(kEncerrada);
  selectPeriod(QStringLiteral("01/06/2023"), QStringLiteral("30/06/2023"));
  ViewerSeen seen;
  user.answer(MessageKind::Information, kViewQuestion, ModalResult::Yes);
  expectViewer(seen);
  StatementLog::instance().startCapture();
  clickProcessar();
  const auto sent = StatementLog::instance().takeCaptured();
  EXPECT_EQ(seen.rows, 1);
  EXPECT_EQ(seen.documentos, QStringList{QStringLiteral("EX2023")});
  EXPECT_EQ(seen.periodo, QStringLiteral("01/06/2023 a 30/06/2023"));
  // The view question is the only message: the confirmation is never asked.
  EXPECT_EQ(user.messages(), QStringList{kViewQuestion});  // no confirmation
  EXPECT_EQ(countSent(sent, QStringLiteral("gera_contabilizacao")), 0);
  EXPECT_EQ(findingDocuments(), QStringList{QStringLiteral("EX2023")});
  EXPECT_EQ(form->estruturaPlanoContaValida(), 1);
}

// The closing check answers true but its finding could not be written: the run stops all
// the same, naming the closing, instead of counting 0 and posting into a closed year.
TEST_F(PostingRunTest, AClosingWhoseFindingCouldNotBeWrittenStillStopsTheRun) {
  openWindowFor(kEncerrada);
  selectPeriod(QStringLiteral("01/06/2023"), QStringLiteral("30/06/2023"));
  // Makes every insert into the findings table fail, compared case-insensitively, so the closing
  // check's finding is never stored.
  StatementFaults::arm([](const QString& text) {
    return text.contains(QStringLiteral("insert into"), Qt::CaseInsensitive) &&
           text.contains(QStringLiteral("inconsistencia_contabilizacao"), Qt::CaseInsensitive);
  });
  // The expected error is built from the same helper with the closing's document.
  user.answer(MessageKind::Error, PostingPipeline::closingWithoutFindingMessage(QStringLiteral("EX2023")));
  StatementLog::instance().startCapture();
  clickProcessar();
  const auto sent = StatementLog::instance().takeCaptured();
  // Confirms the message names the document, not only a general failure.
  EXPECT_TRUE(
      PostingPipeline::closingWithoutFindingMessage(QStringLiteral("EX2023")).contains(QStringLiteral("EX2023")));
  EXPECT_EQ(countSent(sent, QStringLiteral("gera_contabilizacao")), 0);
  // No row could be written, yet the run still stopped without generating.
  EXPECT_EQ(findingsRows(), 0);
  EXPECT_EQ(committedEntries(kEncerrada), 0);
  EXPECT_TRUE(user.windows().isEmpty());
}

// kRecusa's generation is refused by the server after the emptying has committed.
TEST_F(PostingRunTest, AFailingGenerationShowsTheDatabasesMessageAndNothingElse) {
  openWindowFor(kRecusa);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  insertFinding(QStringLiteral("ANTERIOR"));
  ErrorSeen error;
  user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
  expectErrorDialog(error);
  clickProcessar();
  user.verify();

  ASSERT_TRUE(error.shown);
  // The technical text carries the server's message; the memo is derived from it by
  // databaseMessageFor.
  EXPECT_TRUE(error.technical.contains(QStringLiteral("Lançamento contábil recusado pelo servidor de teste.")));
  // The database derives the message from the failure's text (its own first line here).
  EXPECT_EQ(error.memo, databaseMessageFor(error.technical));
  EXPECT_EQ(error.memo, QStringLiteral("Lançamento contábil recusado pelo servidor de teste."));

  // No closing notice and no viewer follow the error.
  EXPECT_FALSE(user.messages().contains(kDone));
  EXPECT_FALSE(user.windows().contains(QStringLiteral("F_ProcessarContabilizacaoInconsistencia")));
  EXPECT_EQ(findingsRows(), 0);  // the emptying had committed
  EXPECT_EQ(committedEntries(kRecusa), 0);
  EXPECT_EQ(form->estruturaPlanoContaValida(), 0);
  // The failed generation leaves no transaction open on the application's connection.
  EXPECT_FALSE(module_->Database1.inTransaction());
}

// The same refusal holds for both buttons, checked in one loop with a fresh window each time.
TEST_F(PostingRunTest, WithoutABranchListNeitherOperationRuns) {
  for (bool simulation : {false, true}) {
    SCOPED_TRACE(simulation ? "simulation" : "posting run");
    openWindowFor(9699, true);  // no such company: nothing preselected, no branch list
    ASSERT_EQ(QApplication::focusWidget(), test::child<DateEdit>(form, "AdrockDateTimeEdit1"));
    // The branch combo's list was never opened because the company has none preselected.
    ASSERT_FALSE(test::child<DBLookupComboBox>(form, "DBLookupComboBox2")->listSource()->dataSet()->isOpen());
    user.answer(MessageKind::Error, kBranchMissing);
    StatementLog::instance().startCapture();
    // The button is clicked directly, so the same path serves both the simulation and the posting
    // run.
    QTest::mouseClick(
        simulation ? test::child<QToolButton>(form, "b_inconsitencia") : test::child<QToolButton>(form, "b_processar"),
        Qt::LeftButton);
    const auto sent = StatementLog::instance().takeCaptured();
    user.verify();
    // As above, front() is only reached when the expectation fails and `sent` holds something.
    EXPECT_TRUE(sent.empty()) << sent.front().oracleText.toStdString();
    // After the refusal, focus moves to the company combo.
    EXPECT_EQ(QApplication::focusWidget(), test::child<DBLookupComboBox>(form, "DBLookupComboBox1"));
  }
}

}  // namespace
