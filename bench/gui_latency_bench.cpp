// How quickly the posting window answers while its generation runs: a probe thread asks the
// window for a repaint every few milliseconds (a posted event whose handler calls update()),
// and the time from the request to the paint is one sample. Only requests made while a
// statement is in flight on the connection count. Prints the quantiles and
//   ratio gui_latency_ms: P99 (goal <= 50)
// an absolute figure in milliseconds. Drives the real window: the checks, the confirmation,
// the progress window (offscreen), the generation with its commit.
//   tarvo_bench_gui_latency [COMPANY FROM TO [HOLD_SECONDS]]
// Default: company 900 over 2025 on the 1M-line set (scripts/bench starts a cluster with it).
// With HOLD_SECONDS another session holds the journal-entry table that long first, so the
// generation waits on the server even on the small demo set (e.g. 1 2025-03-01 2025-03-31 10).
#include "WindowChildren.h"
#include "BenchDatabase.h"
#include "DBLookupComboBox.h"
#include "Database.h"
#include "DateEdit.h"
#include "Dialogs.h"
#include "Query.h"
#include "TF_ProcessarContabilizacao.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace tarvo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kProbeEvery = std::chrono::milliseconds(5);
const QEvent::Type kProbe = QEvent::Type(QEvent::User + 21);

struct ProbeEvent : QEvent {
  explicit ProbeEvent(Clock::time_point t) : QEvent(kProbe), asked(t) {}
  Clock::time_point asked;
};

// A small corner of the posting window that repaints on request and times each request.
class Probe : public QWidget {
public:
  explicit Probe(QWidget* parent) : QWidget(parent) { setGeometry(0, 0, 24, 24); }
  std::vector<double> paintMs, deliveryMs;

protected:
  bool event(QEvent* e) override {
    if (e->type() != kProbe) return QWidget::event(e);
    const Clock::time_point asked = static_cast<ProbeEvent*>(e)->asked;
    deliveryMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
    pending_.push_back(asked);
    update();
    return true;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), (++paints_ % 2) ? Qt::white : Qt::lightGray);
    const Clock::time_point now = Clock::now();
    for (const Clock::time_point asked : pending_)
      paintMs.push_back(std::chrono::duration<double, std::milli>(now - asked).count());
    pending_.clear();
  }

private:
  std::vector<Clock::time_point> pending_;
  int paints_ = 0;
};

// The user: confirms, declines to view the findings, lets every window run its course.
class BenchDialogs : public Dialogs {
public:
  ModalResult message(MessageKind, const QString& text, MessageButtons buttons) override {
    messages << text;
    if (buttons == MessageButtons::Ok) return ModalResult::Ok;
    return text.startsWith(QStringLiteral("Confirma")) ? ModalResult::Yes : ModalResult::No;
  }
  ModalResult showModal(QDialog* window) override { return modalResultFromCode(window->exec()); }
  ModalResult printDialog(QPrinter&) override { return ModalResult::Cancel; }
  QStringList messages;
};

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * double(v.size() - 1);
  const size_t lo = size_t(at);
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

void print(const char* what, const std::vector<double>& ms) {
  std::printf("%s: %zu samples, ms p50 %.2f, p90 %.2f, p99 %.2f, max %.2f\n", what, ms.size(), quantile(ms, 0.5),
              quantile(ms, 0.9), quantile(ms, 0.99), quantile(ms, 1));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const double company = argc > 3 ? std::atof(argv[1]) : 900;
  const QDate from = argc > 3 ? QDate::fromString(QString::fromLatin1(argv[2]), Qt::ISODate) : QDate(2025, 1, 1);
  const QDate to = argc > 3 ? QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate) : QDate(2025, 12, 31);
  const int holdSeconds = argc > 4 ? std::atoi(argv[4]) : 0;
  if (!from.isValid() || !to.isValid()) {
    std::fprintf(stderr, "uso: tarvo_bench_gui_latency [EMPRESA AAAA-MM-DD AAAA-MM-DD [SEGUNDOS]]\n");
    return 2;
  }
  PGconn* raw = bench::connectOrExit();
  Database database(QStringLiteral("Data_Base"));
  BenchDialogs dialogs;
  Dialogs::install(&dialogs);
  Probe* probe = nullptr;
  std::atomic<bool> stop{false};
  try {
    {
      Query q(database);
      q.setSql({QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;")});
      q.setFloat(QStringLiteral("empresa"), company);
      q.execute();
    }
    std::unique_ptr<TF_ProcessarContabilizacao> form(CreateForm<TF_ProcessarContabilizacao>());
    form->show();
    test::child<DBLookupComboBox>(form, "DBLookupComboBox1")->setKeyValue(company);
    form->DBLookupComboBox1CloseUp();
    test::child<DateEdit>(form, "AdrockDateTimeEdit1")->setDate(from);
    test::child<DateEdit>(form, "AdrockDateTimeEdit2")->setDate(to);
    probe = new Probe(form.get());
    probe->show();
    QCoreApplication::processEvents();

    std::thread holder;
    if (holdSeconds > 0) {
      bench::execOrExit(raw, "begin");
      bench::execOrExit(raw, "lock table tarvo_fis.lancamento_contabil in share mode");
      holder = std::thread([raw, holdSeconds] {
        std::this_thread::sleep_for(std::chrono::seconds(holdSeconds));
        bench::execOrExit(raw, "commit");
      });
    }
    std::thread prober([&] {
      while (!stop.load()) {
        if (database.statementInFlight()) QCoreApplication::postEvent(probe, new ProbeEvent(Clock::now()));
        std::this_thread::sleep_for(kProbeEvery);
      }
    });
    const auto started = Clock::now();
    test::child<QToolButton>(form, "b_processar")->click();
    const double seconds = bench::secondsSince(started);
    stop = true;
    prober.join();
    if (holder.joinable()) holder.join();
    QCoreApplication::processEvents();  // probes still queued are not samples of the run

    std::printf("posting run through the window: %.2f s; messages: %s\n", seconds,
                qPrintable(dialogs.messages.join(QStringLiteral(" | "))));
    if (!dialogs.messages.contains(QStringLiteral("Processamento concluído !")))
      throw std::runtime_error("the posting run did not post");
    print("posted event delivered", probe->deliveryMs);
    print("repaint after the request", probe->paintMs);
    if (probe->paintMs.size() < 20)
      throw std::runtime_error("too few samples: the generation was too quick to measure");
    std::printf("ratio gui_latency_ms: %.2f (goal <= 50)\n", quantile(probe->paintMs, 0.99));
  } catch (const std::exception& e) {
    stop = true;
    std::fprintf(stderr, "tarvo_bench_gui_latency: %s\n", e.what());
    Dialogs::install(nullptr);
    return 1;
  }
  Dialogs::install(nullptr);
  database.close();
  PQfinish(raw);
  return 0;
}
