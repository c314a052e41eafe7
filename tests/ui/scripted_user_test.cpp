// The scripted user itself: a harness that let an unforeseen question pass would hide
// faults in every GUI test, so its failures are tested here.
#include "ScriptedUser.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest-spi.h>
#include "QtPrinters.h"
#include <gtest/gtest.h>

using namespace tarvo;
using tarvo::test::ScriptedUser;

namespace {

// A small window with a text box and an OK button, that counts its show events.
class SampleWindow : public QDialog {
public:
  SampleWindow() {
    setObjectName("F_Amostra");
    auto* layout = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    edit->setObjectName("Edit1");
    ok = new QPushButton("OK", this);
    layout->addWidget(edit);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  }
  QLineEdit* edit;
  QPushButton* ok;
  int shows = 0;

protected:
  void showEvent(QShowEvent* e) override {
    ++shows;
    QDialog::showEvent(e);
  }
};

TEST(ScriptedUser, AnswersScriptedMessagesInOrderAndRecordsThem) {
  ScriptedUser user;
  user.answer(MessageKind::Warning, "Confirma?", ModalResult::Yes)
      .answer(MessageKind::Information, "Pronto.")
      .answerIf(
          "any error", [](MessageKind k, const QString&) { return k == MessageKind::Error; }, ModalResult::Ok);
  EXPECT_EQ(ShowMessage(MessageKind::Warning, "Confirma?", MessageButtons::YesNo), ModalResult::Yes);
  EXPECT_EQ(ShowMessage(MessageKind::Information, "Pronto."), ModalResult::Ok);
  EXPECT_EQ(ShowMessage(MessageKind::Error, "qualquer texto"), ModalResult::Ok);
  EXPECT_TRUE(user.finished());
  EXPECT_EQ(user.messages(), (QStringList{"Confirma?", "Pronto.", "qualquer texto"}));
  ASSERT_EQ(user.shown().size(), 3u);
  EXPECT_EQ(user.shown()[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(user.shown()[0].result, ModalResult::Yes);
}

struct UnscriptedMessageCase {
  const char* name;
  MessageKind kind;
  const char* text;
  MessageButtons buttons;
  ModalResult safeAnswer;
  bool scriptSomethingElse;
};

void PrintTo(const UnscriptedMessageCase& c, std::ostream* os) { *os << c.name; }

class ScriptedUserUnscripted : public testing::TestWithParam<UnscriptedMessageCase> {};

// Every failure the statement reports, intercepted so that the test can look at them.
std::vector<std::string> failuresOf(const std::function<void()>& statement) {
  testing::TestPartResultArray results;
  {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    statement();
  }
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); ++i) messages.push_back(results.GetTestPartResult(i).message());
  return messages;
}

TEST_P(ScriptedUserUnscripted, FailsTheTestAndAnswersSafely) {
  const auto& c = GetParam();
  ModalResult reply = ModalResult::None;
  const auto failures = failuresOf([&] {
    ScriptedUser user;
    if (c.scriptSomethingElse) user.answer(MessageKind::Error, "outra coisa");
    reply = ShowMessage(c.kind, c.text, c.buttons);
  });
  // The unforeseen box, then (when something else was scripted) the step that never came.
  ASSERT_EQ(failures.size(), c.scriptSomethingElse ? 2u : 1u);
  EXPECT_NE(failures[0].find(std::string("Unscripted ") + ScriptedUser::kindName(c.kind).toStdString() +
                             " message box: \"" + c.text + "\""),
            std::string::npos)
      << failures[0];
  if (c.scriptSomethingElse) {
    EXPECT_NE(failures[1].find("never happened: error message \"outra coisa\""), std::string::npos) << failures[1];
  }
  EXPECT_EQ(reply, c.safeAnswer);
}

TEST(ScriptedUser, UnscriptedQuestionFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUser user;
        ShowMessage(MessageKind::Warning, "Deseja continuar?", MessageButtons::YesNo);
      },
      "Unscripted warning message box: \"Deseja continuar?\"");
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptedUserUnscripted,
                         testing::Values(UnscriptedMessageCase{"question_gets_no", MessageKind::Warning, "Apagar tudo?",
                                                               MessageButtons::YesNo, ModalResult::No, false},
                                         UnscriptedMessageCase{"ok_box_gets_ok", MessageKind::Information,
                                                               "Aviso qualquer", MessageButtons::Ok, ModalResult::Ok,
                                                               false},
                                         UnscriptedMessageCase{"wrong_text", MessageKind::Error, "texto diferente",
                                                               MessageButtons::Ok, ModalResult::Ok, true},
                                         UnscriptedMessageCase{"wrong_kind", MessageKind::Warning, "outra coisa",
                                                               MessageButtons::Ok, ModalResult::Ok, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptedUser, PrintDialogIsAnsweredByTheScriptAndRecorded) {
  ScriptedUser user;
  user.answerPrintDialog([](QPrinter& printer) {
    printer.setOutputFileName("/tmp/x.pdf");
    return ModalResult::Ok;
  });
  QPrinter printer;
  printer.setDocName("Report");
  EXPECT_EQ(Dialogs::current().printDialog(printer), ModalResult::Ok);
  EXPECT_EQ(printer.outputFileName(), "/tmp/x.pdf");
  ASSERT_EQ(user.shown().size(), 1u);
  EXPECT_EQ(user.shown()[0].what, ScriptedUser::Shown::What::PrintDialog);
  EXPECT_EQ(user.shown()[0].text, "Report");
  EXPECT_TRUE(user.shown()[0].scripted);
}

TEST(ScriptedUser, UnscriptedPrintDialogFailsAndPrintsNothing) {
  ModalResult result = ModalResult::Ok;
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUser user;
        QPrinter printer;
        printer.setDocName("Report");
        result = Dialogs::current().printDialog(printer);
      },
      "Unscripted print dialog for \"Report\"");
  EXPECT_EQ(result, ModalResult::Cancel);
}

TEST(ScriptedUser, StepsLeftAtTheEndFailTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUser user;
        user.answer(MessageKind::Information, "Processamento concluído !");
      },
      "Processamento concluído !");
}

TEST(ScriptedUser, ReplyThatIsNotAButtonFails) {
  ModalResult reply = ModalResult::None;
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUser user;
        user.answer(MessageKind::Information, "Só OK", ModalResult::Yes);
        reply = ShowMessage(MessageKind::Information, "Só OK");
      },
      "is not a button");
  EXPECT_EQ(reply, ModalResult::Ok);
}

TEST(ScriptedUser, RestoresThePreviousServiceWhenDestroyed) {
  Dialogs* before = Dialogs::installed();
  {
    ScriptedUser outer;
    {
      ScriptedUser inner;
      EXPECT_EQ(Dialogs::installed(), &inner);
    }
    EXPECT_EQ(Dialogs::installed(), &outer);
  }
  EXPECT_EQ(Dialogs::installed(), before);
}

TEST(ScriptedUser, ActsInsideTheShownWindowWithKeysAndClicks) {
  SampleWindow window;
  ScriptedUser user;
  bool visibleDuringAction = false;
  int showsDuringAction = 0;
  user.actIn("F_Amostra", [&](QDialog* w) {
    auto* sample = static_cast<SampleWindow*>(w);
    visibleDuringAction = w->isVisible();
    showsDuringAction = sample->shows;
    sample->edit->setFocus();
    QTest::keyClicks(sample->edit, "01/02/2024");
    QTest::mouseClick(sample->ok, Qt::LeftButton);
  });
  EXPECT_EQ(Dialogs::current().showModal(&window), ModalResult::Ok);
  EXPECT_TRUE(visibleDuringAction);
  EXPECT_EQ(showsDuringAction, 1);
  EXPECT_EQ(window.edit->text(), "01/02/2024");
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(user.windows(), QStringList{"F_Amostra"});
}

TEST(ScriptedUser, MatchesAWindowByClassName) {
  QDialog window;
  ScriptedUser user;
  user.actIn("QDialog", [](QDialog* w) { w->reject(); });
  EXPECT_EQ(Dialogs::current().showModal(&window), ModalResult::Cancel);
  EXPECT_TRUE(user.finished());
}

// The window runs a real nested loop: timers and queued calls are delivered while the
// scripted action waits, as they would be for a user.
TEST(ScriptedUser, NestedLoopDeliversQueuedWorkDuringTheAction) {
  QDialog window;
  window.setObjectName("F_Espera");
  bool delivered = false;
  ScriptedUser user;
  user.actIn("F_Espera", [&](QDialog* w) {
    QTimer::singleShot(10, w, [&] { delivered = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered; }, 2000));
    w->accept();
  });
  EXPECT_EQ(Dialogs::current().showModal(&window), ModalResult::Ok);
  EXPECT_TRUE(delivered);
}

TEST(ScriptedUser, MessagesAskedInsideAWindowFollowTheScriptOrder) {
  QDialog window;
  window.setObjectName("F_Pergunta");
  ScriptedUser user;
  user.actIn("F_Pergunta",
             [](QDialog* w) {
               if (ShowMessage(MessageKind::Warning, "Sair?", MessageButtons::YesNo) == ModalResult::Yes) w->accept();
             })
      .answer(MessageKind::Warning, "Sair?", ModalResult::Yes);
  EXPECT_EQ(Dialogs::current().showModal(&window), ModalResult::Ok);
  EXPECT_TRUE(user.finished());
}

TEST(ScriptedUser, UnscriptedWindowFailsAndIsCancelled) {
  QDialog window;
  window.setObjectName("F_Inesperada");
  ModalResult result = ModalResult::None;
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUser user;
        result = Dialogs::current().showModal(&window);
      },
      "Unscripted modal window: F_Inesperada");
  EXPECT_EQ(result, ModalResult::Cancel);
  EXPECT_FALSE(window.isVisible());
}

TEST(ScriptedUser, ActionThatLeavesTheWindowOpenFailsAndTheWindowCloses) {
  QDialog window;
  window.setObjectName("F_Aberta");
  ModalResult result = ModalResult::None;
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUser user;
        user.actIn("F_Aberta", [](QDialog*) {});
        result = Dialogs::current().showModal(&window);
      },
      "left the window F_Aberta open");
  EXPECT_EQ(result, ModalResult::Cancel);
  EXPECT_FALSE(window.isVisible());
}

TEST(ScriptedUser, ThrowingActionFailsTheTestInsteadOfCrossingQt) {
  QDialog window;
  window.setObjectName("F_Lanca");
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUser user;
        user.actIn("F_Lanca", [](QDialog* w) {
          w->accept();
          throw std::runtime_error("falha no roteiro");
        });
        Dialogs::current().showModal(&window);
      },
      "falha no roteiro");
}

// An action may end the window by deleting it; the harness must not touch it afterwards.
TEST(ScriptedUser, ActionThatDeletesTheWindowEndsTheShowingWithCancel) {
  auto* window = new QDialog;
  window->setObjectName("F_Apagada");
  QPointer<QDialog> watch(window);
  ScriptedUser user;
  user.actIn("F_Apagada", [](QDialog* w) { delete w; });
  EXPECT_EQ(Dialogs::current().showModal(window), ModalResult::Cancel);
  EXPECT_TRUE(watch.isNull());
  EXPECT_TRUE(user.finished());
}

TEST(ScriptedUser, WindowClosedBeforeTheActionFailsTheScriptedStep) {
  QDialog window;
  window.setObjectName("F_Fecha");
  bool ran = false;
  // A timer started before the harness's own fires first: the window is gone before the
  // action runs.
  QTimer closer;
  closer.setSingleShot(true);
  QObject::connect(&closer, &QTimer::timeout, &window, [&] { window.reject(); });
  closer.start(0);
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUser user;
        user.actIn("F_Fecha", [&](QDialog* w) {
          ran = true;
          w->reject();
        });
        Dialogs::current().showModal(&window);
      },
      "closed before the scripted action ran");
  EXPECT_FALSE(ran);
}

}  // namespace

// A progress window asks nothing: unless the script acts in it, it comes and goes by itself
// and is counted apart from the windows the script answers.
TEST(ScriptedUser, AProgressWindowNobodyScriptedClosesByItselfWithoutFailing) {
  QDialog progress;
  progress.setObjectName("F_Progresso");
  QTimer done;
  done.setSingleShot(true);
  QObject::connect(&done, &QTimer::timeout, &progress, [&] { progress.accept(); });
  ScriptedUser user;
  user.answer(MessageKind::Information, "Depois.");
  done.start(50);
  EXPECT_EQ(Dialogs::current().showProgress(&progress), ModalResult::Ok);
  EXPECT_EQ(user.progressWindows(), 1);
  EXPECT_TRUE(user.windows().isEmpty());
  EXPECT_EQ(ShowMessage(MessageKind::Information, "Depois."), ModalResult::Ok);
  EXPECT_TRUE(user.finished());
}

TEST(ScriptedUser, AProgressWindowTheScriptActsInIsAScriptedWindow) {
  QDialog progress;
  progress.setObjectName("F_Progresso");
  ScriptedUser user;
  bool acted = false;
  user.actIn("F_Progresso", [&](QDialog* w) {
    acted = true;
    w->reject();
  });
  EXPECT_EQ(Dialogs::current().showProgress(&progress), ModalResult::Cancel);
  EXPECT_TRUE(acted);
  EXPECT_EQ(user.windows(), QStringList{"F_Progresso"});
  EXPECT_EQ(user.progressWindows(), 0);
}
