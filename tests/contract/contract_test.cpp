// The contract with the ERP's Oracle database. Every path of the library runs with the
// statement log on, and every statement it sends is compared, token by token and whitespace
// aside, with the text Oracle must receive. The texts live in statements.txt, one entry per
// statement; each path below lists the entries it sends, in order.
#include "PostingRunFixture.h"

#include "DBGrid.h"
#include "Database.h"
#include "OnlineInconsistencyBranch.h"
#include "PesquisaGlobal.h"
#include "ChartStructureRevalidation.h"
#include "FakePostingHost.h"
#include "PostingPipeline.h"
#include "PostingPreview.h"
#include "EcdChecks.h"
#include "PostingRunRecord.h"
#include "PostingUndo.h"
#include "Query.h"
#include "SqlLexer.h"
#include "SimulationTransaction.h"
#include "StatementLog.h"
#include "TDataModule_Library.h"
#include "U_TARVO.h"
#include "WindowChildren.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// ---- the expected texts ---------------------------------------------------------------

// statements.txt: "[name]" opens an entry, the lines up to the next one are its text; a line
// starting with "#" is a remark of the file, never part of a statement.
std::map<QString, QString> loadStatements() {
  QFile file(QStringLiteral(TARVO_CONTRACT_FILE));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " TARVO_CONTRACT_FILE);
  std::map<QString, QString> texts;
  QString name;
  static const QRegularExpression header(QStringLiteral("^\\[([a-z0-9_.]+)\\]\\s*$"));
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (line.startsWith(u'#')) continue;
    const auto m = header.match(line);
    if (m.hasMatch()) {
      name = m.captured(1);
      if (texts.count(name)) throw std::runtime_error("statement named twice: " + name.toStdString());
      texts[name];
      continue;
    }
    if (!name.isEmpty()) texts[name] += line + u'\n';
  }
  return texts;
}

const std::map<QString, QString>& statements() {
  static const std::map<QString, QString> texts = loadStatements();
  return texts;
}

// The tokens that make the statement: everything but blanks and line breaks. Comments stay:
// a line comment only ends at its line, and the search dialogs find their markers in them.
QStringList tokensOf(const QString& text) {
  QStringList out;
  for (const SqlToken& t : SqlLexer::tokenize(text))
    if (t.kind != SqlToken::Kind::Space) out << t.text;
  return out;
}

// ---- where the texts depart from the quoted ones -------------------------------------------
// The one list of the deliberate departures from the statements as the ERP's program sends
// them: what the quoted text has, what ours has instead, and why. The test below holds the
// entries to it both ways, so that a departure changed, or a new one, written into the code and
// into statements.txt together still fails until it is written here.
struct Departure {
  const char* entry;
  const char* quoted;  // the fragment as the quoted statement has it
  const char* ours;    // the fragment we send instead
  const char* why;
};

const Departure kDepartures[] = {
    {"window.companies", "to_char(CODIGO_EMPRESA,'00')", "to_char(CODIGO_EMPRESA,'FM9999999999999900')",
     "the mask '00' writes a code of three digits or more as '###'; this one writes every digit, "
     "at least two (CompanyCode)"},
    // The accent mend: the quoted dialogs change only a..z in the typed value, so a small
    // accented letter typed under "Minúsculas" or "Maiúsculas" matched no row while the
    // server's Lower/Upper map it. The value is mapped letter by letter as the server maps it.
    {"search2.search", "LIKE '%padaria sÃo%'", "LIKE '%padaria são%'",
     "the typed value changes case by Unicode mapping, as the server's Lower does"},
    {"search2.order", "LIKE '%padaria sÃo%'", "LIKE '%padaria são%'",
     "the typed value changes case by Unicode mapping, as the server's Lower does"},
};

bool containsTokens(const QString& text, const QString& fragment) {
  return (u' ' + tokensOf(text).join(u' ') + u' ').contains(u' ' + tokensOf(fragment).join(u' ') + u' ');
}

// ---- the paths ------------------------------------------------------------------------

const std::map<QString, QStringList>& paths() {
  static const std::map<QString, QStringList> p = {
      // a connection of the library's own, then SetEmpresa
      {"own_connection", {"role", "nls", "set_empresa", "set_empresa"}},
      {"hand_over", {"hand_over.read", "hand_over.delete"}},
      {"lookups", {"lookup.nome_empresa", "lookup.empresa_atual", "lookup.data_hora_servidor"}},
      // the fixture sets the session's company, then the window is shown
      {"window_show",
       {"set_empresa", "window.companies", "window.origins", "lookup.empresa_atual", "window.preselection",
        "window.branches", "window.coligada"}},
      {"company_change", {"window.branches", "window.coligada"}},
      // through the re-validation of one root, no findings left
      {"posting_run",
       {"scope.acquire",
        "scope.refusal",
        "run_record.start",
        "run_record.id",
        "check.invalid_accounts",
        "validation.roots",
        "validation.clear",
        "validation.root",
        "run.count_findings",
        "check.closing_clear",
        "check.closing",
        "run.emptying",
        "run.generation_commit",
        "viewer.findings",
        "lookup.empresa_atual",
        "lookup.nome_empresa",
        "lookup.data_hora_servidor",
        "lookup.data_hora_servidor",
        "viewer.findings",
        "preview.totals",
        "run_record.finish",
        "scope.release"}},
      // stopped by a closing: its finding written, counted and shown
      {"posting_run_closing",
       {"scope.acquire", "scope.refusal", "run_record.start", "run_record.id", "check.invalid_accounts",
        "check.closing_clear", "check.closing", "check.closing_finding", "run.count_findings", "viewer.findings",
        "lookup.empresa_atual", "lookup.nome_empresa", "lookup.data_hora_servidor", "lookup.data_hora_servidor",
        "viewer.findings", "run_record.finish", "scope.release"}},
      // inside its transaction, always rolled back, with the posting's checks first
      {"simulation",
       {"scope.acquire",
        "scope.refusal",
        "run_record.start",
        "run_record.id",
        "viewer.findings",
        "lookup.empresa_atual",
        "lookup.nome_empresa",
        "lookup.data_hora_servidor",
        "lookup.data_hora_servidor",
        "check.invalid_accounts",
        "check.closing_clear",
        "check.closing",
        "run.emptying",
        "run.generation",
        "preview.accounts_origins",
        "preview.ecd_checks",
        "viewer.findings",
        "run_record.finish",
        "scope.release"}},
      // the record's count of a run that read no totals (its preview or totals failed)
      {"run_record_count", {"run_record.count_entries"}},
      // the history of the runs, as tarvo-post --history reads it
      {"run_history", {"run_record.history"}},
      // a preview whose accounts break no bookkeeping rule (here: it has no lines at all)
      {"preview_valid_accounts", {"preview.accounts_origins", "preview.ecd_checks_accounts_valid"}},
      // the posting window's history of one company
      {"company_history", {"run_record.company_history"}},
      // a posting's undo simulated (what it would remove, rolled back), then undone
      {"undo_simulation",
       {"run_record.find", "scope.acquire", "scope.refusal", "run_record.start_undo", "run_record.id",
        "check.closing_clear", "check.closing", "undo.later_postings", "preview.totals", "preview.accounts_origins",
        "preview.ecd_checks", "undo.remove_entries", "run_record.count_entries", "run_record.finish", "scope.release"}},
      {"undo",
       {"run_record.find", "scope.acquire", "scope.refusal", "run_record.start_undo", "run_record.id",
        "check.closing_clear", "check.closing", "undo.later_postings", "preview.totals", "preview.totals",
        "undo.remove_entries", "run_record.count_entries", "run_record.finish", "scope.release"}},
      // a simulation joins the host's open transaction behind its savepoint; the chart's
      // re-validation inside it puts each step behind a savepoint of its own
      {"inside_host_transaction",
       {"savepoint.simulation", "validation.roots", "savepoint.revalidation", "validation.clear",
        "savepoint.revalidation", "validation.root_inside", "savepoint.simulation_undo"}},
      {"error_message", {"error.message"}},
      {"online_branch",
       {"online.record", "viewer.findings", "lookup.empresa_atual", "lookup.nome_empresa", "lookup.data_hora_servidor",
        "lookup.data_hora_servidor", "viewer.findings", "online.clear"}},
      {"search5", {"search5.open", "search5.search", "search5.order", "search5.search_again"}},
      {"search2", {"search2.open", "search2.search", "search2.order"}},
      // TF_PesquisaGlobal: shown, searched, two title clicks
      {"search", {"search.open", "search.open", "search.order_ascending", "search.order_descending"}},
      {"search5_report", {"search5_report.open", "search5_report.search_on_show", "search5_report.search"}},
  };
  return p;
}

// TARVO_CONTRACT_DUMP names a file that receives what every path sent, for whoever changes
// a statement on purpose and updates statements.txt.
void dump(const QString& path, const std::vector<StatementLogEntry>& sent) {
  const QString target = qEnvironmentVariable("TARVO_CONTRACT_DUMP");
  if (target.isEmpty()) return;
  QFile file(target);
  if (!file.open(QIODevice::Append)) return;
  file.write(("#### path " + path + "\n").toUtf8());
  for (const auto& e : sent) file.write(("[?]\n" + e.oracleText + "\n").toUtf8());
}

// Compares what a path sent with its entries; tells every difference with both texts.
void expectPath(const QString& path, const std::vector<StatementLogEntry>& sent) {
  SCOPED_TRACE(path.toStdString());
  dump(path, sent);
  ASSERT_TRUE(paths().count(path)) << "no such path";
  const QStringList& names = paths().at(path);
  QStringList sentTexts;
  for (const auto& e : sent) sentTexts << e.oracleText;
  const qsizetype n = std::max(names.size(), sentTexts.size());
  for (qsizetype i = 0; i < n; ++i) {
    const QString name = names.value(i, QStringLiteral("(nothing more expected)"));
    const QString sentText = i < sentTexts.size() ? sentTexts[i] : QStringLiteral("(nothing more sent)");
    const auto it = statements().find(name);
    const QString expected = it == statements().end() ? QStringLiteral("(no such entry)") : it->second;
    EXPECT_EQ(tokensOf(sentText).join(u' ').toStdString(), tokensOf(expected).join(u' ').toStdString())
        << "statement " << i + 1 << " of the path, [" << name.toStdString() << "]\n--- sent:\n"
        << sentText.toStdString() << "\n--- expected:\n"
        << expected.toStdString();
  }
}

std::vector<StatementLogEntry> capture(const std::function<void()>& action) {
  StatementLog::instance().startCapture();
  try {
    action();
  } catch (...) {
    StatementLog::instance().takeCaptured();
    throw;
  }
  return StatementLog::instance().takeCaptured();
}

}  // namespace

// The file and the paths agree: every entry is sent by some path, every name a path lists is
// in the file.
TEST(ContractFile, EveryStatementIsOnAPathAndEveryPathNamesKnownStatements) {
  QSet<QString> used;
  for (const auto& [path, names] : paths())
    for (const QString& name : names) {
      used.insert(name);
      EXPECT_TRUE(statements().count(name)) << path.toStdString() << " names [" << name.toStdString() << "]";
    }
  for (const auto& [name, text] : statements()) {
    EXPECT_TRUE(used.contains(name)) << "[" << name.toStdString() << "] is on no path";
    EXPECT_FALSE(tokensOf(text).isEmpty()) << "[" << name.toStdString() << "] is empty";
  }
}

// Every departure is where the list says, and nowhere else; the quoted form is left in none
// of the entries it was taken out of.
TEST(ContractFile, TheDeparturesFromTheQuotedTextsAreTheListedOnes) {
  QSet<QString> departed;
  for (const Departure& d : kDepartures) {
    SCOPED_TRACE(d.entry);
    const auto it = statements().find(QString::fromUtf8(d.entry));
    ASSERT_NE(it, statements().end()) << "no such entry";
    EXPECT_TRUE(containsTokens(it->second, QString::fromUtf8(d.ours))) << "the entry lacks: " << d.ours;
    EXPECT_FALSE(containsTokens(it->second, QString::fromUtf8(d.quoted))) << "the entry still has: " << d.quoted;
    EXPECT_GT(std::strlen(d.why), 0u);
    departed.insert(QString::fromUtf8(d.entry) + u'|' + QString::fromUtf8(d.ours));
  }
  for (const auto& [name, text] : statements())
    for (const Departure& d : kDepartures) {
      if (!containsTokens(text, QString::fromUtf8(d.ours))) continue;
      EXPECT_TRUE(departed.contains(name + u'|' + QString::fromUtf8(d.ours)))
          << "[" << name.toStdString() << "] has the departure \"" << d.ours << "\" without its entry in the list";
    }
}

// ---- a connection of the library's own: role, NLS, company ------------------------------

TEST(ContractOwnConnection, SessionSetUpAndSetEmpresa) {
  QTemporaryDir dir;
  DeploymentSettings s;
  s.user = QStringLiteral("tarvo_demo");
  s.rolePassword = QStringLiteral("R0LEPASSWORDFORTESTS123456789");
  TDataModule_Library module(dir.path(), s);
  const auto sent = capture([&] {
    module.Database1.open();
    module.SetEmpresa(1);
  });
  expectPath(QStringLiteral("own_connection"), sent);
}

// ---- the posting function on a handed-over connection -----------------------------------

class Contract : public PostingRunFixture {};

TEST_F(Contract, HandOverAndLookups) {
  expectPath(QStringLiteral("hand_over"), capture([&] { handOver(); }));
  expectPath(QStringLiteral("lookups"), capture([] {
               NomeEmpresa(1);
               EmpresaAtual();
               DataHoraServidor();
             }));
}

TEST_F(Contract, PostingWindowShownAndCompanyChanged) {
  // The fixture sets the session's company first, as the host would have.
  expectPath(QStringLiteral("window_show"), capture([&] { openWindowFor(kGera); }));
  expectPath(QStringLiteral("company_change"), capture([&] { chooseCompany(kEncerrada); }));
}

// Checks, re-validation of the chart, confirmation, generation and its commit, the viewer.
TEST_F(Contract, PostingRunThroughTheStructureValidation) {
  openWindowFor(kRevalida);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  expectValidation();
  user.answer(MessageKind::Information, kConfirm, ModalResult::Yes);
  user.answer(MessageKind::Information, kDone);
  expectPath(QStringLiteral("posting_run"), capture([&] { clickProcessar(); }));
  EXPECT_EQ(committedEntries(kRevalida), 2);
}

// A closing of the fiscal year stops the run: its finding is written and offered.
TEST_F(Contract, PostingRunStoppedByAClosing) {
  openWindowFor(kEncerrada);
  selectPeriod(QStringLiteral("01/06/2023"), QStringLiteral("30/06/2023"));
  ViewerSeen seen;
  user.answer(MessageKind::Information, kViewQuestion, ModalResult::Yes);
  expectViewer(seen);
  expectPath(QStringLiteral("posting_run_closing"), capture([&] { clickProcessar(); }));
  EXPECT_EQ(seen.documentos, QStringList{QStringLiteral("EX2023")});
}

TEST_F(Contract, Simulation) {
  openWindowFor(kGera);
  selectPeriod(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  ViewerSeen seen;
  expectViewer(seen);
  expectPath(QStringLiteral("simulation"), capture([&] { clickInconsistencias(); }));
  EXPECT_EQ(seen.rows, 2);
  EXPECT_EQ(findingsRows(), 0);
}

TEST_F(Contract, TheCountOfARunWithoutTotals) {
  Database* db = Database::byName(QStringLiteral("Data_Base"));
  ASSERT_NE(db, nullptr);
  PostingSelection s;
  s.companyCode = kGera;
  s.startDate = QDate(2025, 3, 1);
  s.endDate = QDate(2025, 3, 31);
  qint64 counted = -1;
  expectPath(QStringLiteral("run_record_count"), capture([&] { counted = PostingRunRecord::countEntries(*db, s); }));
  EXPECT_EQ(counted, committedEntries(kGera));
}

TEST_F(Contract, TheRunHistory) {
  Database* db = Database::byName(QStringLiteral("Data_Base"));
  ASSERT_NE(db, nullptr);
  QList<PostingRunRecord::HistoryEntry> runs;
  expectPath(QStringLiteral("run_history"), capture([&] { runs = PostingRunRecord::history(*db, 3); }));
  EXPECT_LE(runs.size(), 3);
  expectPath(QStringLiteral("company_history"), capture([&] { runs = PostingRunRecord::companyHistory(*db, kGera); }));
  for (const PostingRunRecord::HistoryEntry& e : runs) EXPECT_EQ(e.companyCode, kGera);
}

// With no account breaking a rule among the selection's, the checks skip the lookups.
TEST_F(Contract, ThePreviewOfASelectionWhoseAccountsAreValid) {
  Database* db = Database::byName(QStringLiteral("Data_Base"));
  ASSERT_NE(db, nullptr);
  PostingSelection s;
  s.companyCode = kGera;
  s.startDate = QDate(2020, 3, 1);
  s.endDate = QDate(2020, 3, 31);
  std::unique_ptr<PostingPreview> preview;
  expectPath(QStringLiteral("preview_valid_accounts"),
             capture([&] { preview = std::make_unique<PostingPreview>(*db, s); }));
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->totals().lines, 0);
  ASSERT_TRUE(preview->ecdChecksRead());
  EXPECT_EQ(preview->ecdChecksRead()->errors(), 0);
}

// A committed posting simulated to undo, then undone: its entries removed through our seam.
TEST_F(Contract, TheUndoOfAPosting) {
  Database* db = Database::byName(QStringLiteral("Data_Base"));
  ASSERT_NE(db, nullptr);
  FakePostingHost host(*db);
  double pending = 0;
  const PostingPipeline::Recording recording{QStringLiteral("contrato"), QStringLiteral("estacao-contrato")};
  PostingSelection s;
  s.companyCode = kGera;
  s.startDate = QDate(2025, 3, 1);
  s.endDate = QDate(2025, 3, 31);
  const PostingPipeline::Result posted = PostingPipeline(*db, host, pending, recording).post(s);
  ASSERT_EQ(posted.outcome, PostingPipeline::Outcome::Posted);
  ASSERT_GT(committedEntries(kGera), 0);
  PostingUndo undo(*db, host, recording);
  PostingUndo::Result simulated, undone;
  expectPath(QStringLiteral("undo_simulation"), capture([&] { simulated = undo.simulate(posted.runId); }));
  EXPECT_EQ(simulated.outcome, PostingUndo::Outcome::Simulated) << simulated.message.toStdString();
  expectPath(QStringLiteral("undo"),
             capture([&] { undone = undo.undo(posted.runId, QStringLiteral("teste do contrato")); }));
  EXPECT_EQ(undone.outcome, PostingUndo::Outcome::Undone) << undone.message.toStdString();
  EXPECT_EQ(committedEntries(kGera), 0);
}

// Inside the host's transaction nothing is committed: the simulation's savepoint and the
// re-validation's, rolled back to the simulation's at the end.
TEST_F(Contract, SavepointsInsideTheHostsTransaction) {
  Database* db = Database::byName(QStringLiteral("Data_Base"));
  ASSERT_NE(db, nullptr);
  db->startTransaction();
  // The fixture's invalid account (960402), whatever earlier tests of this program
  // re-validated; undone with the host's transaction.
  {
    Query q(*db);
    q.setSql({QStringLiteral(
        "update tarvo_fis.conta_contabil set estrutura_valida = 0 where codigo_conta_contabil = 960402")});
    q.execute();
  }
  expectPath(QStringLiteral("inside_host_transaction"), capture([&] {
               SimulationTransaction simulation(*db);
               ChartStructureRevalidation(*db, ChartStructureRevalidation::Mode::InsideTransaction).run(kRevalida);
               simulation.undo();
             }));
  EXPECT_TRUE(db->inTransaction());
  db->rollback();
}

// The error dialog: the database's message for a failure; a CTB_ONLINE failure's findings
// recorded, shown and cleared.
TEST_F(Contract, ErrorDialogAndTheOnlinePostingsBranch) {
  F_Erro->setInconsistencyBranch(ShowOnlineInconsistencies);
  ErrorSeen error;
  expectErrorDialog(error);
  expectPath(QStringLiteral("error_message"),
             capture([] { F_Erro->Translate(std::runtime_error("ORA-00942: table or view does not exist")); }));
  EXPECT_TRUE(error.shown);

  QString online;
  try {
    Query q(QStringLiteral("Data_Base"));
    q.addLine(QStringLiteral("BEGIN TARVO_FIS.PKG_CONTABILIZACAO_ONLINE.contabiliza_documento(:chave); END;"));
    q.setFloat(QStringLiteral("chave"), 1005);
    q.execute();
  } catch (const std::exception& e) {
    online = QString::fromUtf8(e.what());
  }
  ASSERT_TRUE(online.contains(QStringLiteral("CTB_ONLINE")));
  // The viewer's heading names the session's company: one of its own, so that it is looked up.
  Query company(QStringLiteral("Data_Base"));
  company.addLine(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
  company.setFloat(QStringLiteral("empresa"), 1);
  company.execute();
  ViewerSeen seen;
  expectViewer(seen);
  expectPath(QStringLiteral("online_branch"),
             capture([&] { F_Erro->Translate(std::runtime_error(online.toStdString())); }));
  EXPECT_EQ(seen.rows, 1);
  EXPECT_EQ(findingsRows(), 0);
}

// ---- the four search dialogs, as a caller of the ERP uses them ----------------------------

namespace {

const QString kEmpresas =
    QStringLiteral("select codigo_empresa, razao_social, cgc from tarvo_fis.empresa where codigo_empresa <= 6");

void typeAndSearch(const QDialog* d, const QString& text) {
  auto* search = child<QLineEdit>(d, "Word_Search");
  search->setFocus();
  search->setText(text);
  QTest::keyClick(search, Qt::Key_Return);
}

}  // namespace

TEST_F(Contract, SearchDialogs) {
  {
    TF_PesquisaGlobal5 dialog;
    user.actIn("F_PesquisaGlobal5", [&](QDialog*) {
      typeAndSearch(&dialog, QStringLiteral("tarvo"));
      child<DBGrid>(&dialog, "DBGrid1")->horizontalHeader()->sectionClicked(0);
      child<QRadioButton>(&dialog, "RadioIdentico")->setChecked(true);
      child<QComboBox>(&dialog, "ComboBox2")->setCurrentText(QStringLiteral("Finalizado"));
      typeAndSearch(&dialog, QStringLiteral("Porto"));  // one row: confirmed at once
    });
    QVariant result;
    expectPath(QStringLiteral("search5"), capture([&] {
                 result = dialog.Open(kEmpresas, 1, 2, 3, pgWordSearch, QStringLiteral("RAZAO_SOCIAL"));
               }));
    EXPECT_EQ(result.toInt(), 6);
  }
  {
    TF_PesquisaGlobal2 dialog;
    user.actIn("F_PesquisaGlobal2", [&](QDialog*) {
      auto* grid = child<DBGrid>(&dialog, "DBGrid1");
      child<QRadioButton>(&dialog, "RadioMinuscula")->setChecked(true);
      typeAndSearch(&dialog, QStringLiteral("PADARIA SÃO"));
      grid->horizontalHeader()->sectionClicked(1);
      QTest::keyClick(grid, Qt::Key_Return);
    });
    QVariant result;
    expectPath(QStringLiteral("search2"), capture([&] { result = dialog.Open(kEmpresas, 2, 2, 1, pgWordSearch); }));
    EXPECT_EQ(result.toString(), QStringLiteral("Padaria São João ltda"));
  }
  {
    TF_PesquisaGlobal dialog;
    dialog.query().setSql(
        {QStringLiteral("select codigo_empresa, razao_social from tarvo_fis.empresa "
                        "where upper(razao_social) like :WordSearch")});
    dialog.ResultField = 1;
    dialog.WordSearch = true;
    user.actIn("F_PesquisaGlobal", [&](QDialog*) {
      auto* grid = child<DBGrid>(&dialog, "DBGrid1");
      child<QRadioButton>(&dialog, "RadioButton2")->setChecked(true);
      typeAndSearch(&dialog, QStringLiteral("comercial"));
      grid->horizontalHeader()->sectionClicked(1);
      grid->horizontalHeader()->sectionClicked(1);
      grid->setCurrentIndex(grid->model()->index(0, 0));
      grid->setFocus();
      QTest::keyClick(grid, Qt::Key_Return);
    });
    QVariant result;
    expectPath(QStringLiteral("search"), capture([&] { result = dialog.Open(); }));
    EXPECT_EQ(result.toInt(), 1);  // descending: Comercial Tarvo Ltda first
  }
  {
    TF_PesquisaGlobal5Report dialog;
    TParametrosPesquisa& p = dialog.parametrosPesquisa;
    p.Sql = QStringLiteral(
        "select 0 sel, codigo_conta_contabil, descricao, ativa ativo from tarvo_fis.conta_contabil "
        "where codigo_empresa = 1 order by codigo_conta_contabil");
    p.utilizaMultiplasSelecao = true;
    p.nomeCampoAtivo = QStringLiteral("ATIVO");
    child<QLineEdit>(&dialog, "Word_Search")->setText(QString());
    user.actIn("F_PesquisaGlobal5Report", [&](QDialog*) {
      child<QComboBox>(&dialog, "ComboBox2")->setCurrentText(QStringLiteral("Iniciado"));
      typeAndSearch(&dialog, QStringLiteral("caixa"));
      child<QToolButton>(&dialog, "B_OK")->click();
    });
    std::unique_ptr<QStringList> list;
    expectPath(QStringLiteral("search5_report"), capture([&] { list = dialog.Open(); }));
    ASSERT_TRUE(list);
  }
}
