// Opens the search dialogs over the demo data, one after the other, as a C++ caller of the
// ui layer would, and prints what each returned:
//   tarvo-search-demo [5|2|global|report|multi ...]     (default: all of them)
// Needs the PG* variables of a database with the ERP stand-in (scripts/search-demo).
#include "ApplicationContext.h"
#include "Database.h"
#include "PesquisaGlobal.h"
#include "Query.h"
#include "TF_Erro.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <libpq-fe.h>

using namespace tarvo;

namespace {

void print(const char* dialog, const QString& text) {
  std::printf("%s: %s\n", dialog, qPrintable(text));
  std::fflush(stdout);
}

QString shown(const QVariant& v) { return v.isNull() ? QStringLiteral("(nulo)") : v.toString(); }

void openPesquisa5() {
  const QVariant code =
      F_PesquisaGlobal5->Open("select codigo_empresa, razao_social, cgc, inscricao_estadual from tarvo_fis.empresa", 1,
                              2, 3, pgWordSearch, "razao_social");
  print("F_PesquisaGlobal5 (empresa)", shown(code));
}

void openPesquisa2() {
  const QVariant account = F_PesquisaGlobal2->Open(
      "select codigo_conta_contabil, classificacao, descricao, nivel from tarvo_fis.conta_contabil "
      "where codigo_empresa = 1 order by classificacao",
      1, 3, 1, pgWordSearch);
  print("F_PesquisaGlobal2 (conta contábil)", shown(account));
}

void openPesquisaGlobal() {
  Query& q = F_PesquisaGlobal->query();
  q.setSql({"select id_origem, descricao from tarvo_fis.origem", " where upper(descricao) like :WordSearch",
            " order by id_origem"});
  F_PesquisaGlobal->ResultField = 1;
  F_PesquisaGlobal->WordSearch = true;
  const QVariant origin = F_PesquisaGlobal->Open();
  QStringList row;
  for (int i = 1; !origin.isNull() && i <= F_PesquisaGlobal->Results.size(); ++i)
    row << shown(F_PesquisaGlobal->GetResults(i));
  print("F_PesquisaGlobal (origem)", shown(origin) + (row.isEmpty() ? QString() : "  [" + row.join(", ") + "]"));
}

void openReport(bool multiple) {
  auto& p = F_PesquisaGlobal5Report->parametrosPesquisa;
  if (multiple) {
    p.Sql =
        "select case when classificacao like '1.1%' then 1 else 0 end sel, codigo_conta_contabil, "
        "classificacao, descricao, ativa from tarvo_fis.conta_contabil where codigo_empresa = 1 "
        "order by classificacao";
    p.nomeCampoAtivo = "ATIVA";
    p.utilizaMultiplasSelecao = true;
    p.ResultField = 1;
    p.DefaultField = 3;
  } else {
    p.Sql = "select codigo_empresa, razao_social, cgc from tarvo_fis.empresa order by codigo_empresa";
    p.ResultField = 2;
  }
  std::unique_ptr<QStringList> list = F_PesquisaGlobal5Report->Open();
  print(multiple ? "F_PesquisaGlobal5Report (contas, seleção múltipla)" : "F_PesquisaGlobal5Report (empresa)",
        list ? "[" + list->join(", ") + "]" : QStringLiteral("(nenhuma lista)"));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList which = app.arguments().mid(1);
  if (which.isEmpty()) which = {"5", "2", "global", "report", "multi"};
  PGconn* conn = PQconnectdb("");
  if (PQstatus(conn) != CONNECTION_OK) {
    std::fprintf(stderr, "tarvo-search-demo: no database: %s", PQerrorMessage(conn));
    PQfinish(conn);
    return 1;
  }
  int status = 0;
  {
    Database database(QStringLiteral("Data_Base"));
    database.adopt(conn);
    ApplicationContext& context = ApplicationContext::instance();
    F_PesquisaGlobal = context.own(new TF_PesquisaGlobal);
    F_PesquisaGlobal2 = context.own(new TF_PesquisaGlobal2);
    F_PesquisaGlobal5 = context.own(new TF_PesquisaGlobal5);
    F_PesquisaGlobal5Report = context.own(new TF_PesquisaGlobal5Report);
    F_Erro = context.own(new TF_Erro);
    installErrorDialogHook();
    try {
      for (const QString& w : which) {
        if (w == "5")
          openPesquisa5();
        else if (w == "2")
          openPesquisa2();
        else if (w == "global")
          openPesquisaGlobal();
        else if (w == "report")
          openReport(false);
        else if (w == "multi")
          openReport(true);
        else
          std::fprintf(stderr, "tarvo-search-demo: unknown dialog %s\n", qPrintable(w));
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tarvo-search-demo: %s\n", e.what());
      status = 1;
    }
    F_PesquisaGlobal = nullptr;
    F_PesquisaGlobal2 = nullptr;
    F_PesquisaGlobal5 = nullptr;
    F_PesquisaGlobal5Report = nullptr;
    F_Erro = nullptr;
    ApplicationContext::release();
  }
  PQfinish(conn);
  return status;
}
