// Walks the posting function on the demo data under a real X server (xvfb-run) and saves a
// screenshot of every step: the window with its selection, each question (answered Yes),
// the structure validation, the findings viewer and the closing message; last, a generation
// kept waiting by another session, its progress window and the user's cancel.
//   posting_walkthrough DIR
// Needs the PG* variables of a throwaway database with the small demo data (the run posts
// and re-validates for real).
#include "WindowChildren.h"
#include "ApplicationContext.h"
#include "DBLookupComboBox.h"
#include "DateEdit.h"
#include "Dialogs.h"
#include "QtDialogs.h"
#include "ScreenshotDialogs.h"
#include "TF_ProcessarContabilizacao.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "TF_ValidacaoEstruturaPlanoContas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

using namespace tarvo;

namespace {

struct Scenario {
  const char* name;
  double company;
  QDate start;
  QDate end;
  bool simulation;
  bool cancelled = false;  // the generation waits on another session; the user cancels it
};

// Real dialogs, each one grabbed into the next numbered file once it is on screen, then
// answered Yes / OK (or closed) as a user going through the whole function would.
class WalkthroughDialogs : public Dialogs {
public:
  explicit WalkthroughDialogs(QString dir) : dir_(std::move(dir)) {}

  void startScenario(const QString& name, bool cancel) {
    scenario_ = name;
    cancel_ = cancel;
  }
  QString nextFile(const QString& what) {
    return QStringLiteral("%1/%2-%3-%4.png")
        .arg(dir_, QString::number(++step_).rightJustified(2, QLatin1Char('0')), scenario_, what);
  }
  void save(QWidget* w, const QString& what) {
    const QString path = nextFile(what);
    if (w && w->grab().save(path, "PNG"))
      saved_ << path;
    else
      problems_ << QStringLiteral("cannot save ") + path;
  }

  ModalResult message(MessageKind kind, const QString& text, MessageButtons buttons) override {
    QTimer::singleShot(400, qApp, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) {
        problems_ << QStringLiteral("no message box on screen");
        return;
      }
      save(box, QStringLiteral("mensagem"));
      for (QAbstractButton* b : box->buttons()) {
        const auto role = box->buttonRole(b);
        if (role == QMessageBox::YesRole || role == QMessageBox::AcceptRole) {
          b->click();
          return;
        }
      }
    });
    return real_.message(kind, text, buttons);
  }

  ModalResult showModal(QDialog* window) override {
    // The validation closes itself when it is done; it is grabbed while it works.
    const bool closesItself = qobject_cast<TF_ValidacaoEstruturaPlanoContas*>(window) != nullptr;
    QTimer::singleShot(closesItself ? 700 : 600, window, [this, window, closesItself] {
      save(window, window->objectName());
      // The simulation's viewer: its preview tab too, into a file of its own (not a step).
      auto* viewer = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(window);
      auto* tabs = viewer ? viewer->findChild<QTabWidget*>(QStringLiteral("PageControl")) : nullptr;
      if (tabs && !previewSaved_) {
        tabs->setCurrentIndex(1);
        QCoreApplication::processEvents();
        const QString path = dir_ + QStringLiteral("/previa-do-movimento.png");
        if (window->grab().save(path, "PNG")) {
          saved_ << path;
          previewSaved_ = true;
        } else {
          problems_ << QStringLiteral("cannot save ") + path;
        }
        tabs->setCurrentIndex(0);
      }
      if (!closesItself) window->done(1);
    });
    return real_.showModal(window);
  }

  // A progress window of the scenario that cancels is grabbed once its clock runs, then
  // cancelled; any other one runs its course unseen.
  ModalResult showProgress(QDialog* window) override {
    if (cancel_) {
      cancel_ = false;
      QTimer::singleShot(1600, window, [this, window] {
        save(window, window->objectName());
        if (auto* cancel = window->findChild<QPushButton*>(QStringLiteral("B_Cancelar")))
          cancel->click();
        else
          problems_ << QStringLiteral("no Cancelar button");
      });
    }
    return real_.showProgress(window);
  }

  ModalResult printDialog(QPrinter&) override { return ModalResult::Cancel; }

  const QStringList& saved() const { return saved_; }
  const QStringList& problems() const { return problems_; }

private:
  QtDialogs real_;
  QString dir_;
  QString scenario_;
  bool cancel_ = false;
  bool previewSaved_ = false;
  int step_ = 0;
  QStringList saved_;
  QStringList problems_;
};

void choose(TF_ProcessarContabilizacao& form, const Scenario& s) {
  test::child<DBLookupComboBox>(&form, "DBLookupComboBox1")->setKeyValue(s.company);
  form.DBLookupComboBox1CloseUp();
  test::child<DateEdit>(&form, "AdrockDateTimeEdit1")->setDate(s.start);
  test::child<DateEdit>(&form, "AdrockDateTimeEdit2")->setDate(s.end);
  QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: posting_walkthrough PASTA\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  const std::vector<Scenario> scenarios = {
      // The simulation shows the findings a run would leave, posting nothing.
      {"simulacao", 3, QDate(2025, 3, 1), QDate(2025, 3, 31), true},
      // Invalid structures that re-validation fixes, then a generation with findings.
      {"com-inconsistencias", 1, QDate(2025, 3, 1), QDate(2025, 3, 31), false},
      // A period inside the closed fiscal year 2023.
      {"exercicio-encerrado", 1, QDate(2023, 11, 1), QDate(2023, 11, 30), false},
      // Accounts whose structure stays invalid: the run stops with their findings.
      {"contas-invalidas", 2, QDate(2025, 3, 1), QDate(2025, 3, 31), false},
      // Another session holds the journal entries: the generation waits, the user cancels it.
      {"cancelado", 3, QDate(2025, 3, 1), QDate(2025, 3, 31), false, true},
  };
  try {
    ApplicationContext& context = ApplicationContext::instance();
    if (!tools::adoptDataBaseFromEnvironment(context, "posting_walkthrough")) return 1;
    QDir().mkpath(dir);
    WalkthroughDialogs dialogs(dir);
    Dialogs::install(&dialogs);
    {
      std::unique_ptr<TF_ProcessarContabilizacao> form(CreateForm<TF_ProcessarContabilizacao>());
      form->show();
      QApplication::setActiveWindow(form.get());
      for (const Scenario& s : scenarios) {
        dialogs.startScenario(QString::fromLatin1(s.name), s.cancelled);
        choose(*form, s);
        dialogs.save(form.get(), QStringLiteral("selecao"));
        PGconn* other = s.cancelled ? PQconnectdb("") : nullptr;
        if (other) PQclear(PQexec(other, "begin; lock table tarvo_fis.lancamento_contabil in share mode"));
        (s.simulation ? test::child<QToolButton>(form, "b_inconsitencia")
                      : test::child<QToolButton>(form, "b_processar"))
            ->click();
        if (other) PQfinish(other);  // its transaction ends with it
      }
      // The history of company 1, where the walk posted: its runs, newest first.
      dialogs.startScenario(QStringLiteral("historico"), false);
      choose(*form, scenarios[1]);
      test::child<QToolButton>(form, "b_historico")->click();
    }
    Dialogs::install(nullptr);
    for (const QString& p : dialogs.problems()) std::fprintf(stderr, "posting_walkthrough: %s\n", qPrintable(p));
    for (const QString& s : dialogs.saved()) std::printf("saved %s\n", qPrintable(s));
    const bool clean = dialogs.problems().isEmpty();
    ApplicationContext::release();
    return clean ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "posting_walkthrough: %s\n", e.what());
    return 1;
  }
}
