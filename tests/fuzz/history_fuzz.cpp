// tarvo-post --history on any run record the table may hold (texts with line breaks and odd
// characters, missing counts, invalid dates, amounts out of range): one line per run that
// begins with its number, or a JSON array that reads back with each run's number and texts.
#include "FuzzCheck.h"
#include "PostingRunHistoryText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstring>

using namespace tarvo;
using tarvo::fuzz::check;
using Entry = PostingRunRecord::HistoryEntry;

namespace {

class Bytes {
public:
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool empty() const { return n_ == 0; }
  uint8_t byte() { return n_ ? (--n_, *d_++) : 0; }
  template <typename T>
  T raw() {
    T v{};
    const size_t k = std::min(sizeof v, n_);
    std::memcpy(&v, d_, k);
    d_ += k;
    n_ -= k;
    return v;
  }
  QString text() {
    const size_t k = std::min<size_t>(byte() % 48, n_);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(d_), qsizetype(k));
    d_ += k;
    n_ -= k;
    return s;
  }
  QString oneOf(std::initializer_list<const char*> words) {
    const uint8_t b = byte();
    if (b >= words.size()) return text();
    return QString::fromLatin1(words.begin()[b]);
  }
  template <typename T>
  std::optional<T> maybe() {
    return byte() & 1 ? std::optional<T>(raw<T>()) : std::nullopt;
  }

private:
  const uint8_t* d_;
  size_t n_;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  QList<Entry> runs;
  while (!in.empty() && runs.size() < 8) {
    Entry e;
    e.runId = in.raw<qint64>();
    e.kind = in.oneOf({"posting", "simulation"});
    e.program = in.text();
    e.dbUser = in.text();
    e.workstation = in.text();
    e.startedAt = QDateTime::fromSecsSinceEpoch(in.raw<qint32>());
    if (in.byte() & 1) e.finishedAt = QDateTime::fromSecsSinceEpoch(in.raw<qint32>());
    e.companyCode = in.raw<double>();
    e.branchKey = in.raw<double>();
    e.origin = in.raw<double>();
    e.startDate = QDate::fromJulianDay(in.raw<qint32>());
    e.endDate = QDate::fromJulianDay(in.raw<qint32>());
    e.outcome = in.oneOf(
        {"posted", "simulated", "stopped", "cancelled", "refused", "failed", "running", "interrupted", "unbalanced"});
    e.entries = in.maybe<qint64>();
    e.findings = in.maybe<qint64>();
    e.durationMs = in.maybe<qint64>();
    e.workMs = in.maybe<qint64>();
    e.message = in.text();
    e.technical = in.text();
    e.debit = in.maybe<double>();
    e.credit = in.maybe<double>();
    e.unbalanced = in.maybe<qint64>();
    runs << e;
  }
  const QString shown = PostingRunHistoryText::text(runs);
  if (runs.isEmpty()) {
    check(!shown.isEmpty() && !shown.contains(u'\n'), "no runs: one sentence", shown);
  } else {
    const QStringList lines = shown.split(u'\n');
    check(lines.size() == runs.size() && !shown.contains(u'\r'), "one line per run", shown);
    for (qsizetype i = 0; i < lines.size() && i < runs.size(); ++i)
      check(lines[i].startsWith(QString::number(runs[i].runId) + QStringLiteral("  ")), "a line begins with its run",
            lines[i]);
  }
  const QByteArray json = QJsonDocument(PostingRunHistoryText::json(runs)).toJson(QJsonDocument::Compact);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  check(error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == runs.size(),
        "the JSON reads back with every run", QString::fromUtf8(json));
  const QJsonArray array = doc.array();
  for (qsizetype i = 0; i < array.size(); ++i) {
    const QJsonObject run = array[i].toObject();
    const Entry& e = runs[i];
    check(run.value(QStringLiteral("run_id")).toInteger() == e.runId || qAbs(e.runId) > (qint64(1) << 53),
          "the run's number reads back", QString::fromUtf8(json));
    for (const auto& [key, value] : {std::pair{"program", e.program}, std::pair{"db_user", e.dbUser},
                                     std::pair{"workstation", e.workstation}, std::pair{"technical", e.technical}}) {
      const QJsonValue v = run.value(QLatin1String(key));
      check(value.isEmpty() ? (v.isNull() || v.toString().isEmpty()) : v.toString() == value,
            "a text reads back as it was", QString::fromUtf8(json));
    }
  }
  return 0;
}
