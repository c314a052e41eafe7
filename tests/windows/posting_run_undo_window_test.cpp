// "&Histórico" of the posting window and its "Desfazer...": driven like a user (the list of
// the company's runs, the preview of what would go, the reason, the confirmation), the
// entries table read back.
#include "WindowChildren.h"
#include "PostingRunFixture.h"
#include "TF_HistoricoProcessamentos.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace tarvo;
using namespace tarvo::test;

namespace {

class PostingRunUndoWindow : public PostingRunFixture {
protected:
  static std::string committed(const std::string& sql) { return scalarRaw(connectRaw().get(), sql); }

  static std::string entriesChecksum() {
    return committed(
        "select coalesce(md5(string_agg(t::text, '|' order by t.id_lancamento_contabil)), 'vazio') "
        "from tarvo_fis.lancamento_contabil t where codigo_empresa = " +
        std::to_string(qint64(kGera)));
  }

  void postMarch() {
    selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
    user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
    user.answer(MessageKind::Information, kViewQuestion, ModalResult::No);
    user.answer(MessageKind::Information, kDone);
    clickProcessar();
    user.verify();
  }

  static qint64 lastPosting() {
    return std::stoll(
        committed("select max(id_run) from tarvo_ctb.posting_run where kind = 'posting' and outcome = "
                  "'posted' and codigo_empresa = " +
                  std::to_string(qint64(kGera))));
  }

  // Selects the run's row in the history window.
  static void selectRun(QDialog* window, qint64 runId) {
    auto* grid = window->findChild<QTableWidget*>(QStringLiteral("GridHistorico"));
    ASSERT_NE(grid, nullptr);
    for (int row = 0; row < grid->rowCount(); ++row)
      if (grid->item(row, 0)->text() == QString::number(runId)) {
        grid->selectRow(row);
        return;
      }
    ADD_FAILURE() << "run " << runId << " is not in the list";
  }

  static QString observation(QDialog* window, qint64 runId) {
    auto* grid = window->findChild<QTableWidget*>(QStringLiteral("GridHistorico"));
    for (int row = 0; row < grid->rowCount(); ++row)
      if (grid->item(row, 0)->text() == QString::number(runId)) return grid->item(row, grid->columnCount() - 1)->text();
    return {};
  }

  static QPushButton* undoButton(QDialog* window) {
    return window->findChild<QPushButton*>(QStringLiteral("b_desfazer"));
  }

  void clickHistorico() { QTest::mouseClick(test::child<QToolButton>(form, "b_historico"), Qt::LeftButton); }
};

TEST_F(PostingRunUndoWindow, TheHistoryButtonFollowsTheOthersOnTheToolBar) {
  openWindowFor(kGera);
  auto* button = test::child<QToolButton>(form, "b_historico");
  EXPECT_EQ(button->text(), QStringLiteral("&Histórico"));
  EXPECT_GT(button->x(), test::child<QToolButton>(form, "b_inconsitencia")->x());
  EXPECT_GT(test::child<QWidget>(form, "ToolButton3")->x(), test::child<QToolButton>(form, "b_inconsitencia")->x());
  EXPECT_LE(button->geometry().right(), form->width());
}

// The whole flow: the preview of what would go, a reason refused as too short, then a good
// one, the confirmation; the entries are gone, the list shows the posting as undone and offers
// no second undo.
TEST_F(PostingRunUndoWindow, APostingIsUndoneFromTheHistoryWithAReasonAndAConfirmation) {
  openWindowFor(kGera);
  const std::string before = entriesChecksum();
  ASSERT_EQ(committedEntries(kGera), 0);
  postMarch();
  ASSERT_EQ(committedEntries(kGera), 2);
  const qint64 posted = lastPosting();

  QString removal, shownAfter;
  bool offeredAgain = true;
  user.actIn(QStringLiteral("F_HistoricoProcessamentos"), [&](QDialog* window) {
    selectRun(window, posted);
    ASSERT_TRUE(undoButton(window)->isEnabled());
    QTest::mouseClick(undoButton(window), Qt::LeftButton);
    shownAfter = observation(window, posted);
    selectRun(window, posted);
    offeredAgain = undoButton(window)->isEnabled();
    window->reject();
  });
  user.actIn(QStringLiteral("F_MotivoDesfazimento"), [&](QDialog* question) {
    removal = question->findChild<QLabel*>(QStringLiteral("LabelRemocao"))->text();
    auto* reason = question->findChild<QLineEdit*>(QStringLiteral("EditMotivo"));
    reason->setText(QStringLiteral("erro"));
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("b_ok")), Qt::LeftButton);
    EXPECT_TRUE(question->isVisible());  // refused: the window stays
    reason->setText(QStringLiteral("documento lançado na empresa errada"));
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("b_ok")), Qt::LeftButton);
  });
  user.answerIf(
      "the reason is too short",
      [](MessageKind k, const QString& t) {
        return k == MessageKind::Error && t.contains(QStringLiteral("pelo menos 10 caracteres"));
      },
      ModalResult::Ok);
  user.answer(MessageKind::Information,
              QStringLiteral("Confirma o desfazimento do processamento %1? Serão removidas 2 partida(s) contábeis.")
                  .arg(posted),
              ModalResult::Yes);
  user.answer(MessageKind::Information,
              QStringLiteral("Processamento %1 desfeito: 2 partida(s) removida(s).").arg(posted));
  clickHistorico();
  user.verify();

  EXPECT_TRUE(removal.startsWith(
      QStringLiteral("O desfazimento do processamento %1 removeria 2 partida(s): débito ").arg(posted)))
      << removal.toStdString();
  EXPECT_TRUE(removal.contains(QStringLiteral("1.1 CAIXA"))) << removal.toStdString();
  EXPECT_EQ(committedEntries(kGera), 0);
  EXPECT_EQ(entriesChecksum(), before);
  EXPECT_TRUE(shownAfter.startsWith(QStringLiteral("desfeito em "))) << shownAfter.toStdString();
  const std::string undoneBy = committed(
      "select db_user from tarvo_ctb.posting_run where kind = 'undo' and outcome = "
      "'undone' and undoes_run = " +
      std::to_string(posted));
  EXPECT_TRUE(shownAfter.endsWith(QStringLiteral(" por ") + QString::fromStdString(undoneBy)))
      << shownAfter.toStdString();
  EXPECT_FALSE(offeredAgain);
  EXPECT_EQ(
      committed(
          "select reason from tarvo_ctb.posting_run where kind = 'undo' and outcome = 'undone' and undoes_run = " +
          std::to_string(posted)),
      "documento lançado na empresa errada");
}

// Entries edited since the posting: the undo's own refusal, as a message box, before any
// reason is asked; nothing is removed.
TEST_F(PostingRunUndoWindow, EntriesEditedSinceThePostingAreRefusedBeforeTheReasonIsAsked) {
  openWindowFor(kGera);
  postMarch();
  const qint64 posted = lastPosting();
  execRaw(connectRaw().get(),
          "update tarvo_fis.lancamento_contabil set valor = valor + 1 where natureza = 'C' and "
          "codigo_empresa = " +
              std::to_string(qint64(kGera)));
  const std::string before = entriesChecksum();
  user.actIn(QStringLiteral("F_HistoricoProcessamentos"), [&](QDialog* window) {
    selectRun(window, posted);
    QTest::mouseClick(undoButton(window), Qt::LeftButton);
    window->reject();
  });
  user.answerIf(
      "the refusal",
      [&](MessageKind k, const QString& t) {
        return k == MessageKind::Error &&
               t.startsWith(QStringLiteral("Os lançamentos da seleção do processamento %1 não conferem").arg(posted)) &&
               t.contains(QStringLiteral("crédito: "));
      },
      ModalResult::Ok);
  clickHistorico();
  user.verify();
  EXPECT_EQ(entriesChecksum(), before);
  EXPECT_EQ(committed("select outcome from tarvo_ctb.posting_run where kind = 'undo' and undoes_run = " +
                      std::to_string(posted) + " order by id_run desc limit 1"),
            "stopped");
  execRaw(connectRaw().get(),
          "delete from tarvo_fis.lancamento_contabil where codigo_empresa = " + std::to_string(qint64(kGera)));
}

// Declining at the reason or at the confirmation removes nothing.
TEST_F(PostingRunUndoWindow, CancellingTheReasonOrDecliningTheConfirmationRemovesNothing) {
  openWindowFor(kGera);
  postMarch();
  const std::string before = entriesChecksum();
  const qint64 posted = lastPosting();
  for (const bool atReason : {true, false}) {
    SCOPED_TRACE(atReason ? "cancelled at the reason" : "declined at the confirmation");
    user.actIn(QStringLiteral("F_HistoricoProcessamentos"), [&](QDialog* window) {
      selectRun(window, posted);
      QTest::mouseClick(undoButton(window), Qt::LeftButton);
      window->reject();
    });
    user.actIn(QStringLiteral("F_MotivoDesfazimento"), [&](QDialog* question) {
      question->findChild<QLineEdit*>(QStringLiteral("EditMotivo"))->setText(QStringLiteral("lançado em duplicidade"));
      QTest::mouseClick(
          question->findChild<QPushButton*>(atReason ? QStringLiteral("b_cancelar") : QStringLiteral("b_ok")),
          Qt::LeftButton);
    });
    if (!atReason)
      user.answerIf(
          "the confirmation",
          [](MessageKind, const QString& t) { return t.startsWith(QStringLiteral("Confirma o desfazimento")); },
          ModalResult::No);
    clickHistorico();
    user.verify();
    EXPECT_EQ(entriesChecksum(), before);
  }
  // Left as the fixture found it.
  execRaw(connectRaw().get(),
          "delete from tarvo_fis.lancamento_contabil where codigo_empresa = " + std::to_string(qint64(kGera)));
}

}  // namespace
