// Shows the structure validation window under a real X server (xvfb-run) while its worker
// is re-validating, and saves it as a PNG once the bar has passed a third of its way.
//   validation_screenshot docs/structure-validation.png
// Needs the PG* variables of a database with the ERP stand-in. Creates company 951 with
// 300 roots to re-validate for the purpose and removes it afterwards.
#include "WindowChildren.h"
#include "ApplicationContext.h"
#include "Database.h"
#include "Dialogs.h"
#include "Query.h"
#include "ScreenshotDialogs.h"
#include "TF_ValidacaoEstruturaPlanoContas.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace tarvo;

namespace {

void run(const QString& sql) {
  Query q;
  q.setSql({sql});
  q.execute();
}

void createChart() {
  run(QStringLiteral("delete from tarvo_fis.conta_contabil where codigo_empresa = 951"));
  run(QStringLiteral("delete from tarvo.empresas_permitidas where codigo_empresa = 951"));
  run(QStringLiteral("delete from tarvo_fis.empresa where codigo_empresa = 951"));
  run(QStringLiteral(
      "insert into tarvo_fis.empresa (codigo_empresa, razao_social) values (951, 'Atacado Tarvo Ltda')"));
  run(QStringLiteral("insert into tarvo.empresas_permitidas (codigo_empresa) values (951)"));
  run(
      QStringLiteral("insert into tarvo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, "
                     "classificacao, descricao, nivel, estrutura_valida, ativa) "
                     "values (9510000, 951, '1', 'ATIVO', 1, 1, 1)"));
  run(
      QStringLiteral("insert into tarvo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, "
                     "classificacao, descricao, nivel, estrutura_valida, ativa) "
                     "select 9510000 + k, 951, '1.' || k, 'CONTA ' || k, 2, 0, 1 "
                     "from generate_series(1, 300) k"));
}

void removeChart() {
  run(QStringLiteral("delete from tarvo_fis.conta_contabil where codigo_empresa = 951"));
  run(QStringLiteral("delete from tarvo.empresas_permitidas where codigo_empresa = 951"));
  run(QStringLiteral("delete from tarvo_fis.empresa where codigo_empresa = 951"));
}

// Shows the window for real, grabs it mid-run and lets it close itself.
class MidRunDialogs : public Dialogs {
public:
  explicit MidRunDialogs(QString path) : path_(std::move(path)) {}

  ModalResult message(MessageKind, const QString& text, MessageButtons) override {
    messages << text;
    return ModalResult::Ok;
  }

  ModalResult printDialog(QPrinter&) override { return ModalResult::Cancel; }

  ModalResult showModal(QDialog* window) override {
    auto* form = qobject_cast<TF_ValidacaoEstruturaPlanoContas*>(window);
    QTimer poll;
    if (form) {
      QObject::connect(&poll, &QTimer::timeout, window, [this, form, &poll] {
        const QProgressBar* bar = test::child<QProgressBar>(form, "ProgressBar1");
        if (bar->maximum() > 0 && bar->value() * 3 >= bar->maximum() && bar->value() < bar->maximum()) {
          poll.stop();
          QDir().mkpath(QFileInfo(path_).absolutePath());
          saved = form->grab().save(path_, "PNG");
        }
      });
      poll.start(5);
    }
    return modalResultFromCode(window->exec());
  }

  QStringList messages;
  bool saved = false;

private:
  QString path_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: validation_screenshot FILE.png\n");
    return 2;
  }
  try {
    ApplicationContext& context = ApplicationContext::instance();
    if (!tools::adoptDataBaseFromEnvironment(context, "validation_screenshot")) return 1;
    createChart();
    MidRunDialogs dialogs(QString::fromLocal8Bit(argv[1]));
    Dialogs::install(&dialogs);
    {
      std::unique_ptr<TF_ValidacaoEstruturaPlanoContas> form(CreateForm<TF_ValidacaoEstruturaPlanoContas>(951));
      Dialogs::current().showModal(form.get());
    }
    Dialogs::install(nullptr);
    removeChart();
    if (dialogs.saved)
      std::printf("saved %s\n", argv[1]);
    else
      std::fprintf(stderr, "validation_screenshot: the window was not grabbed mid-run\n");
    ApplicationContext::release();
    return dialogs.saved ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "validation_screenshot: %s\n", e.what());
    return 1;
  }
}
