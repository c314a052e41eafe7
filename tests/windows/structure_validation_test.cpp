// The chart-of-accounts structure validation window, driven as the posting run shows it:
// created, shown modally through the dialogs service, deleted when the showing returns.
#include "WindowChildren.h"
#include "Database.h"
#include "Query.h"
#include "ScriptedUser.h"
#include "StatementLog.h"
#include "TestEnvironment.h"
#include "TF_ValidacaoEstruturaPlanoContas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

using namespace tarvo;

namespace {

const QString kWindow = QStringLiteral("F_ValidacaoEstruturaPlanoContas");
const QString kCompleted = QStringLiteral("Validação da Estrutura do Plano de Contas Concluído.");
// The kSeveralRoots company's label after a root: five accounts in all.
QString progressCaption(const char* root, int done) {
  return QStringLiteral("Raiz %1 validada: %2 de 5 contas...").arg(QString::fromLatin1(root)).arg(done);
}
const QString kStopping = QStringLiteral("Interrompendo a Validação da Estrutura do Plano de Contas...");
const QString kRootFailed = QStringLiteral("Erro ao executar procedimento de atualização: ");

// Companies of this test, each with a chart made for one flow. Accounts are coded
// company * 100 + n; "v" valid, "i" marked invalid, "x" marked invalid and inactive.
constexpr double kSeveralRoots = 9201;
constexpr double kOneRoot = 9202;
constexpr double kNoRoot = 9203;
constexpr double kFailingRoot = 9204;
constexpr double kSlowRoot = 9205;
constexpr double kUnreadable = 9206;
constexpr double kManyRoots = 9207;  // "1" and, marked invalid under it, kManyRootCount roots "1.k"
constexpr int kManyRootCount = 150;
constexpr long kSlowLock = 920502;  // the routine for root 8.2 of kSlowRoot waits on it

struct Account {
  int code;
  const char* classification;
  char state;
};

const std::map<int, std::vector<Account>> kCharts = {
    {9201,
     {{920101, "1", 'v'},
      {920102, "1.1", 'v'},
      {920103, "1.1.01", 'v'},
      {920104, "1.1.01.001", 'i'},  // root 1.1.01, sound
      {920105, "1.1.1.1", 'i'},     // root 1.1 (short last segment); 1.1.1 is missing
      {920106, "1.2", 'i'},         // its own root, sound
      {920107, "2", 'v'},
      {920108, "2.1", 'v'},
      {920109, "2.1.01", 'v'},
      {920110, "2.1.01.001", 'i'},
      {920111, "2.1.01.002", 'i'},  // root 2.1.01, two accounts
      {920112, "3.1", 'x'}}},       // inactive: never a root
    {9202,
     {{920201, "5", 'v'},
      {920202, "5.1", 'v'},
      {920203, "5.1.01", 'v'},
      {920204, "5.1.01.001", 'i'},
      {920205, "5.1.01.002", 'i'}}},
    {9203, {{920301, "6", 'v'}, {920302, "6.1", 'v'}}},
    {9204, {{920401, "7", 'v'}, {920402, "7.1", 'i'}, {920403, "7.2", 'i'}, {920404, "7.3", 'i'}}},
    {9205, {{920501, "8", 'v'}, {920502, "8.1", 'i'}, {920503, "8.2", 'i'}, {920504, "8.3", 'i'}}},
    {9206, {{920601, "9", 'v'}, {920602, "9.1", 'i'}}},
};

const char* const kCompanies = R"SQL(
insert into tarvo_fis.empresa (codigo_empresa, razao_social) values
  (9201, 'TESTE VALIDA VARIAS'), (9202, 'TESTE VALIDA UMA'), (9203, 'TESTE VALIDA NENHUMA'),
  (9204, 'TESTE VALIDA FALHA'), (9205, 'TESTE VALIDA LENTA'), (9206, 'TESTE VALIDA ILEGIVEL'),
  (9207, 'TESTE VALIDA MUITAS');
insert into tarvo.empresas_permitidas (codigo_empresa)
  select generate_series(9201, 9207);
)SQL";

// Root 7.2 of kFailingRoot fails on the server; root 8.2 of kSlowRoot waits for a lock the
// test holds, so the test knows a routine call is in progress.
const char* const kRoutineHooks = R"SQL(
create schema teste_validacao;
create function teste_validacao.gatilho() returns trigger language plpgsql as $$
begin
  if new.codigo_empresa = 9204 and new.classificacao = '7.2' then
    raise exception 'Conta 7.2 bloqueada pelo teste';
  end if;
  if new.codigo_empresa = 9205 and new.classificacao = '8.2' then
    perform pg_advisory_lock_shared(920502);
    perform pg_advisory_unlock_shared(920502);
  end if;
  return new;
end $$;
create trigger teste_validacao_gatilho before update on tarvo_fis.conta_contabil for each row
  when (new.codigo_empresa between 9201 and 9206) execute function teste_validacao.gatilho();
)SQL";

const char* const kRemoval = R"SQL(
set client_min_messages = warning;
drop trigger if exists teste_validacao_gatilho on tarvo_fis.conta_contabil;
drop schema if exists teste_validacao cascade;
delete from tarvo_fis.conta_contabil where codigo_empresa between 9201 and 9207;
delete from tarvo.empresas_permitidas where codigo_empresa between 9201 and 9207;
delete from tarvo_fis.empresa where codigo_empresa between 9201 and 9207;
)SQL";

void resetCharts(PGconn* raw) {
  test::execRaw(raw, "delete from tarvo_fis.conta_contabil where codigo_empresa between 9201 and 9207");
  test::execRaw(raw,
                "insert into tarvo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, classificacao, "
                "descricao, nivel, estrutura_valida, ativa) select 92070000 + k, 9207, "
                "case when k = 0 then '1' else '1.' || k end, 'CONTA ' || k, case when k = 0 then 1 else 2 end, "
                "case when k = 0 then 1 else 0 end, 1 from generate_series(0, " +
                    std::to_string(kManyRootCount) + ") k");
  for (const auto& [company, accounts] : kCharts)
    for (const Account& a : accounts) {
      const std::string c = a.classification;
      const int levels = 1 + int(std::count(c.begin(), c.end(), '.'));
      test::execRaw(raw,
                    "insert into tarvo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, "
                    "classificacao, descricao, nivel, estrutura_valida, ativa) values (" +
                        std::to_string(a.code) + ", " + std::to_string(company) + ", '" + c + "', 'CONTA " + c + "', " +
                        std::to_string(levels) + ", " + (a.state == 'v' ? "1" : "0") + ", " +
                        (a.state == 'x' ? "0" : "1") + ")");
    }
}

class StructureValidationTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Its companies are in the demo database's lists while it runs.
    fixtureLock_ = test::holdDemoDatabase();
    auto c = test::connectRaw();
    test::execRaw(c.get(), kRemoval);
    test::execRaw(c.get(), kCompanies);
    test::execRaw(c.get(), kRoutineHooks);
    database_ = new Database(QStringLiteral("Data_Base"));
  }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
    auto c = test::connectRaw();
    test::execRaw(c.get(), kRemoval);
    fixtureLock_.reset();
  }

  void SetUp() override {
    resetCharts(raw.get());
    run(QStringLiteral("delete from tarvo_fis.inconsistencia_contabilizacao"));
    run(
        QStringLiteral("insert into tarvo_fis.inconsistencia_contabilizacao (codigo_empresa, "
                       "descricao_erro) values (1, 'achado anterior')"));
  }

  void TearDown() override {
    form.reset();
    user.verify();
    run(QStringLiteral("reset role"));
  }

  static void run(const QString& sql) {
    Query q(*database_);
    q.setSql({sql});
    q.execute();
  }

  // Creates the window as the posting run does, for the given company, and records what its
  // bar showed.
  void createWindow(double company) {
    form = CreateForm<TF_ValidacaoEstruturaPlanoContas>(company);
    QObject::connect(test::child<QProgressBar>(form, "ProgressBar1"), &QProgressBar::valueChanged, form.get(),
                     [this](int v) {
                       barPositions.push_back(v);
                       captions << test::child<QLabel>(form, "Lbl_ValidacaoPlanoContas")->text();
                       waitCursorShown.push_back(form->cursor().shape() == Qt::WaitCursor);
                     });
  }

  ModalResult showWindow() { return Dialogs::current().showModal(form.get()); }

  static bool waitUntilClosed(QDialog* w) {
    return QTest::qWaitFor([w] { return !w->isVisible(); }, 60000);
  }

  // Each routine call's root, in the order the calls were made.
  static QStringList rootsCalled(const std::vector<StatementLogEntry>& log) {
    QStringList roots;
    for (const StatementLogEntry& e : log)
      if (e.oracleText.contains(QStringLiteral("AtualizaEstruturaValida")))
        for (const QString& v : e.boundValues)
          if (v.startsWith(QStringLiteral("P_CLASSIFICACAO_RAIZ="))) roots << v.section(u'\'', 1, 1);
    return roots;
  }

  std::string validity(int account) {
    return test::scalarRaw(raw.get(),
                           "select estrutura_valida from tarvo_fis.conta_contabil "
                           "where codigo_conta_contabil = " +
                               std::to_string(account));
  }

  // The findings in the library's session, "key|document|description", by key.
  static QStringList findings() {
    Query q(*database_);
    q.setSql(
        {QStringLiteral("select chave, documento, descricao_erro from "
                        "tarvo_fis.inconsistencia_contabilizacao order by chave")});
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
      rows << q.field(0).asString() + u'|' + q.field(1).asString() + u'|' + q.field(2).asString();
    return rows;
  }

  test::PgConnPtr raw = test::connectRaw();
  test::ScriptedUser user;
  std::unique_ptr<TF_ValidacaoEstruturaPlanoContas> form;
  std::vector<int> barPositions;
  QStringList captions;
  std::vector<bool> waitCursorShown;

  static inline Database* database_ = nullptr;
  static inline test::PgConnPtr fixtureLock_;
};

TEST_F(StructureValidationTest, WindowHasItsControlsWhereTheyBelong) {
  createWindow(kNoRoot);
  EXPECT_EQ(F_ValidacaoEstruturaPlanoContas, form.get());
  EXPECT_EQ(form->objectName(), kWindow);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Validação da Estrutura do Plano de Contas"));
  EXPECT_EQ(form->size(), QSize(674, 207));
  EXPECT_EQ(test::child<QToolButton>(form, "B_Sair")->text(), QStringLiteral("&Sair"));
  EXPECT_EQ(test::child<QProgressBar>(form, "ProgressBar1")->geometry(), QRect(104, 93, 481, 22));
  EXPECT_EQ(test::child<QProgressBar>(form, "ProgressBar1")->value(), 0);
  EXPECT_EQ(test::child<QFrame>(form, "Panel1")->geometry(), QRect(0, 147, 674, 60));
  QLabel* label = test::child<QLabel>(form, "Lbl_ValidacaoPlanoContas");
  EXPECT_EQ(label->text(), QStringLiteral("Estrutura do Plano de Contas em Validação"));
  EXPECT_EQ(label->geometry(), QRect(0, 131, 674, 16));
  EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(label->font().pixelSize(), 15);
  EXPECT_TRUE(QFontInfo(label->font()).bold());
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
  form.reset();
  EXPECT_EQ(F_ValidacaoEstruturaPlanoContas, nullptr);
}

TEST_F(StructureValidationTest, RootsRunDescendingTheBarFollowsAndTheWindowClosesAfterTheMessage) {
  createWindow(kSeveralRoots);
  bool visibleAtCompletion = false;
  user.actIn(kWindow, [](QDialog* w) { EXPECT_TRUE(waitUntilClosed(w)); })
      .answerIf(
          "the completion message",
          [&](MessageKind kind, const QString& text) {
            visibleAtCompletion = form->isVisible();
            return kind == MessageKind::Information && text == kCompleted;
          },
          ModalResult::Ok);
  StatementLog::instance().startCapture();
  showWindow();
  const auto log = StatementLog::instance().takeCaptured();

  EXPECT_TRUE(visibleAtCompletion);  // the closing waits for the message
  EXPECT_TRUE(form->completed());
  EXPECT_FALSE(form->interrupted());
  EXPECT_EQ(rootsCalled(log), (QStringList{"2.1.01", "1.2", "1.1.01", "1.1"}));
  // The root query first, then the emptying, then the roots.
  ASSERT_GE(log.size(), 2u);
  EXPECT_TRUE(log[0].oracleText.contains(QStringLiteral("qtde_total")));
  EXPECT_EQ(log[0].boundValues, QStringList{QStringLiteral("CODIGO_EMPRESA=9201 (float)")});
  EXPECT_TRUE(log[1].oracleText.contains(QStringLiteral("Delete From tarvo_fis.inconsistencia_contabilizacao")));
  EXPECT_EQ(barPositions, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(test::child<QProgressBar>(form, "ProgressBar1")->maximum(), 5);
  EXPECT_EQ(test::child<QProgressBar>(form, "ProgressBar1")->value(), 5);
  // After each root the label says which root is done and how many accounts of the total.
  EXPECT_EQ(captions, (QStringList{progressCaption("2.1.01", 2), progressCaption("1.2", 3),
                                   progressCaption("1.1.01", 4), progressCaption("1.1", 5)}));
  EXPECT_EQ(waitCursorShown, std::vector<bool>(4, true));
  EXPECT_NE(form->cursor().shape(), Qt::WaitCursor);

  for (int sound : {920104, 920106, 920110, 920111}) EXPECT_EQ(validity(sound), "1") << sound;
  EXPECT_EQ(validity(920105), "0");
  EXPECT_EQ(validity(920112), "0");  // inactive: left alone
  // The earlier finding was emptied; 1.1.1.1 was re-validated under 1.1 and stays invalid.
  EXPECT_EQ(findings(), QStringList{QStringLiteral("920105|1.1.1.1|Conta 1.1.1.1 - CONTA 1.1.1.1: conta superior 1.1.1 "
                                                   "não cadastrada no plano de contas.")});
}

TEST_F(StructureValidationTest, OneRootTakesTheBarStraightToItsMaximum) {
  createWindow(kOneRoot);
  QRect panelWhenWide, labelWhenWide;
  user.actIn(kWindow,
             [&](QDialog* w) {
               // Label and margin stay at the bottom across the whole width.
               w->resize(800, 300);
               QTest::qWait(20);
               panelWhenWide = test::child<QFrame>(form, "Panel1")->geometry();
               labelWhenWide = test::child<QLabel>(form, "Lbl_ValidacaoPlanoContas")->geometry();
               EXPECT_TRUE(waitUntilClosed(w));
             })
      .answer(MessageKind::Information, kCompleted);
  StatementLog::instance().startCapture();
  showWindow();
  EXPECT_EQ(panelWhenWide, QRect(0, 240, 800, 60));
  EXPECT_EQ(labelWhenWide, QRect(0, 224, 800, 16));
  EXPECT_EQ(rootsCalled(StatementLog::instance().takeCaptured()), QStringList{"5.1.01"});
  EXPECT_EQ(barPositions, std::vector<int>{2});
  EXPECT_EQ(test::child<QProgressBar>(form, "ProgressBar1")->maximum(), 2);
  EXPECT_EQ(validity(920204), "1");
  EXPECT_EQ(validity(920205), "1");
  EXPECT_TRUE(findings().isEmpty());
}

TEST_F(StructureValidationTest, NoRootEmptiesTheTableLeavesTheBarAtZeroAndCompletes) {
  createWindow(kNoRoot);
  user.actIn(kWindow, [](QDialog* w) { EXPECT_TRUE(waitUntilClosed(w)); }).answer(MessageKind::Information, kCompleted);
  StatementLog::instance().startCapture();
  showWindow();
  EXPECT_TRUE(rootsCalled(StatementLog::instance().takeCaptured()).isEmpty());
  EXPECT_TRUE(barPositions.empty());
  EXPECT_EQ(test::child<QProgressBar>(form, "ProgressBar1")->maximum(), 0);
  EXPECT_EQ(test::child<QProgressBar>(form, "ProgressBar1")->value(), 0);
  EXPECT_TRUE(form->completed());
  EXPECT_TRUE(findings().isEmpty());
}

TEST_F(StructureValidationTest, AFailingRootIsReportedAndTheOthersStillRun) {
  createWindow(kFailingRoot);
  int barWhenReported = -1;
  user.actIn(kWindow, [](QDialog* w) { EXPECT_TRUE(waitUntilClosed(w)); })
      .answerIf(
          "the failure of root 7.2",
          [&](MessageKind kind, const QString& text) {
            barWhenReported = test::child<QProgressBar>(form, "ProgressBar1")->value();
            return kind == MessageKind::Plain &&
                   text.startsWith(kRootFailed + QStringLiteral("Conta 7.2 bloqueada pelo teste"));
          },
          ModalResult::Ok)
      .answer(MessageKind::Information, kCompleted);
  StatementLog::instance().startCapture();
  showWindow();
  EXPECT_EQ(rootsCalled(StatementLog::instance().takeCaptured()), (QStringList{"7.3", "7.2", "7.1"}));
  EXPECT_EQ(barWhenReported, 1);                         // shown while the worker waited, before the next root
  EXPECT_EQ(barPositions, (std::vector<int>{1, 2, 3}));  // the failed root still counts
  EXPECT_EQ(validity(920404), "1");
  EXPECT_EQ(validity(920403), "0");  // its call was rolled back
  EXPECT_EQ(validity(920402), "1");
  EXPECT_TRUE(form->completed());
}

TEST_F(StructureValidationTest, AnUnreadableRootQueryClosesSilentlyAndLeavesTheTable) {
  createWindow(kUnreadable);
  run(QStringLiteral("set role tarvo_demo"));  // a role without rights on the chart
  user.actIn(kWindow, [](QDialog* w) { EXPECT_TRUE(waitUntilClosed(w)); });
  showWindow();
  run(QStringLiteral("reset role"));
  EXPECT_TRUE(user.messages().isEmpty());
  EXPECT_FALSE(form->completed());
  EXPECT_FALSE(form->interrupted());
  EXPECT_EQ(findings(), QStringList{QStringLiteral("||achado anterior")});
  EXPECT_EQ(validity(920602), "0");
  EXPECT_TRUE(barPositions.empty());
}

// Paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
  int paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The worker never waits for the window: with the GUI thread busy from the first showing on,
// the roots are re-validated all the same; the bar then takes every position in order, and
// repaints once for all of them.
TEST_F(StructureValidationTest, TheRootsRunWhileTheGuiThreadIsBusyAndTheBarStillTakesEveryPosition) {
  createWindow(kSeveralRoots);
  bool revalidatedWhileBusy = false;
  PaintCounter barPaints;
  user.actIn(kWindow,
             [&](QDialog* w) {
               // No event is processed here until the sound roots have committed (or 20 s passed).
               QElapsedTimer busy;
               busy.start();
               while (!revalidatedWhileBusy && busy.elapsed() < 20000) {
                 revalidatedWhileBusy = validity(920104) == "1" && validity(920106) == "1" && validity(920110) == "1" &&
                                        validity(920111) == "1";
                 if (!revalidatedWhileBusy) std::this_thread::sleep_for(std::chrono::milliseconds(20));
               }
               test::child<QProgressBar>(form, "ProgressBar1")->installEventFilter(&barPaints);
               EXPECT_TRUE(waitUntilClosed(w));
             })
      .answer(MessageKind::Information, kCompleted);
  StatementLog::instance().startCapture();
  showWindow();
  EXPECT_TRUE(revalidatedWhileBusy);
  EXPECT_EQ(rootsCalled(StatementLog::instance().takeCaptured()), (QStringList{"2.1.01", "1.2", "1.1.01", "1.1"}));
  EXPECT_EQ(barPositions, (std::vector<int>{2, 3, 4, 5}));
  // After each root the label says which root is done and how many accounts of the total.
  EXPECT_EQ(captions, (QStringList{progressCaption("2.1.01", 2), progressCaption("1.2", 3),
                                   progressCaption("1.1.01", 4), progressCaption("1.1", 5)}));
  EXPECT_LE(barPaints.paints, 1);  // not one per position
  EXPECT_TRUE(form->completed());
}

// However fast the roots go, the bar and the label repaint at most once per frame (16 ms),
// while the bar still takes every root's position in order.
TEST_F(StructureValidationTest, BarAndLabelRepaintAtMostOncePerFrameWhileTheBarTakesEveryPosition) {
  createWindow(kManyRoots);
  form->setStartPauseMs(0);
  PaintCounter barPaints, labelPaints;
  qint64 runMs = 0;
  user.actIn(kWindow,
             [&](QDialog* w) {
               QElapsedTimer run;
               run.start();
               test::child<QProgressBar>(form, "ProgressBar1")->installEventFilter(&barPaints);
               test::child<QLabel>(form, "Lbl_ValidacaoPlanoContas")->installEventFilter(&labelPaints);
               EXPECT_TRUE(waitUntilClosed(w));
               runMs = run.elapsed();
               test::child<QProgressBar>(form, "ProgressBar1")->removeEventFilter(&barPaints);
               test::child<QLabel>(form, "Lbl_ValidacaoPlanoContas")->removeEventFilter(&labelPaints);
             })
      .answer(MessageKind::Information, kCompleted);
  showWindow();
  std::vector<int> everyRoot(kManyRootCount);
  std::iota(everyRoot.begin(), everyRoot.end(), 1);
  EXPECT_EQ(barPositions, everyRoot);
  EXPECT_TRUE(form->completed());
  EXPECT_EQ(validity(92070000 + kManyRootCount), "1");
  EXPECT_GT(barPaints.paints, 0);  // the bar was painted as it went
  // At most one paint per frame, and one more for the frames the run began and ended in.
  const qint64 frames = runMs / 16 + 2;
  EXPECT_LE(barPaints.paints, frames) << runMs << " ms";
  EXPECT_LE(labelPaints.paints, frames) << runMs << " ms";
}

// How a user asks the window to close.
struct CloseGesture {
  const char* name;
  std::function<void(TF_ValidacaoEstruturaPlanoContas*)> act;
};

const std::vector<CloseGesture> kGestures = {
    {"Esc", [](TF_ValidacaoEstruturaPlanoContas* w) { QTest::keyClick(w, Qt::Key_Escape); }},
    {"&Sair",
     [](TF_ValidacaoEstruturaPlanoContas* w) {
       QTest::mouseClick(test::child<QToolButton>(w, "B_Sair"), Qt::LeftButton);
     }},
    {"close box", [](TF_ValidacaoEstruturaPlanoContas* w) { w->close(); }},
};

TEST_F(StructureValidationTest, ClosingDuringARootFinishesThatRootThenStops) {
  for (const CloseGesture& gesture : kGestures) {
    SCOPED_TRACE(gesture.name);
    resetCharts(raw.get());
    barPositions.clear();
    captions.clear();
    createWindow(kSlowRoot);
    auto lock = test::connectRaw();
    test::execRaw(lock.get(), "select pg_advisory_lock(" + std::to_string(kSlowLock) + ")");
    bool stayedOpen = false;
    QString captionWhileStopping;
    user.actIn(kWindow, [&](QDialog* w) {
      // The worker is inside the routine call of root 8.2.
      const bool inCall = QTest::qWaitFor(
          [&] {
            return test::scalarRaw(raw.get(),
                                   "select count(*) from pg_locks where locktype = 'advisory' "
                                   "and objid = " +
                                       std::to_string(kSlowLock) + " and not granted") == "1";
          },
          30000);
      EXPECT_TRUE(inCall);
      gesture.act(form.get());
      QTest::qWait(50);
      stayedOpen = w->isVisible();
      captionWhileStopping = test::child<QLabel>(form, "Lbl_ValidacaoPlanoContas")->text();
      test::execRaw(lock.get(), "select pg_advisory_unlock(" + std::to_string(kSlowLock) + ")");
      EXPECT_TRUE(waitUntilClosed(w));
    });
    StatementLog::instance().startCapture();
    showWindow();
    const QStringList roots = rootsCalled(StatementLog::instance().takeCaptured());
    user.verify();

    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(captionWhileStopping, kStopping);
    EXPECT_TRUE(user.messages().isEmpty());  // no completion message
    EXPECT_TRUE(form->interrupted());
    EXPECT_FALSE(form->completed());
    EXPECT_EQ(roots, (QStringList{"8.3", "8.2"}));
    EXPECT_EQ(barPositions, (std::vector<int>{1, 2}));
    EXPECT_EQ(validity(920504), "1");
    EXPECT_EQ(validity(920503), "1");  // the call in progress ran to its end and committed
    EXPECT_EQ(validity(920502), "0");  // never started
    form.reset();
  }
}

TEST_F(StructureValidationTest, EscDuringTheStartingPauseStopsBeforeAnyStatement) {
  createWindow(kSlowRoot);
  user.actIn(kWindow, [](QDialog* w) {
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(waitUntilClosed(w));
  });
  StatementLog::instance().startCapture();
  showWindow();
  EXPECT_TRUE(StatementLog::instance().takeCaptured().empty());
  EXPECT_TRUE(form->interrupted());
  EXPECT_TRUE(user.messages().isEmpty());
  EXPECT_EQ(findings(), QStringList{QStringLiteral("||achado anterior")});
  EXPECT_EQ(validity(920504), "0");
}

TEST_F(StructureValidationTest, AWindowDeletedWhileItsWorkerRunsStopsItFirst) {
  createWindow(kSeveralRoots);
  form->ExecutarProcesso();
  QTest::qWait(100);  // the worker is in its starting pause
  form.reset();
  EXPECT_EQ(F_ValidacaoEstruturaPlanoContas, nullptr);
  QTest::qWait(700);  // past the pause: nothing more happens
  EXPECT_EQ(findings(), QStringList{QStringLiteral("||achado anterior")});
  EXPECT_EQ(validity(920104), "0");
}

}  // namespace
