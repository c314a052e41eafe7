// tarvo-post's arguments (separated by NUL bytes in the input), with every option: the parser
// answers with options or with a message, never both; what it accepts keeps the rules of a
// run or of --history; the accepted options, typed again in one canonical form, parse to the
// same options; and the language read before parsing is the one parsing accepts.
#include "FuzzCheck.h"
#include "PostCommandOptions.h"

#include <cstdint>

using namespace tarvo;
using tarvo::fuzz::check;
using Action = PostCommandOptions::Action;

namespace {

QStringList canonical(const PostCommandOptions& o) {
  QStringList a;
  const auto number = [](double v) { return QString::number(qint64(v)); };
  if (o.action == Action::History) a << QStringLiteral("--history=") + QString::number(o.history);
  if (o.action == Action::Run) {
    a << QStringLiteral("--company") << number(o.company) << QStringLiteral("--from")
      << o.start.toString(QStringLiteral("dd/MM/yyyy")) << QStringLiteral("--to") << o.end.toString(Qt::ISODate);
    if (o.branchKey) a << QStringLiteral("--branch=") + number(*o.branchKey);
    if (o.origin != 0) a << QStringLiteral("--origin=") + number(o.origin);
    if (o.simulate) a << QStringLiteral("--simulate");
    if (o.refuseUnbalanced) a << QStringLiteral("--refuse-unbalanced");
    if (!o.findingsPdf.isEmpty()) a << QStringLiteral("--findings-pdf=") + o.findingsPdf;
    if (!o.findingsCsv.isEmpty()) a << QStringLiteral("--findings-csv=") + o.findingsCsv;
    if (!o.previewCsv.isEmpty()) a << QStringLiteral("--preview-csv=") + o.previewCsv;
  }
  if (o.json) a << QStringLiteral("--json");
  if (!o.conninfo.isEmpty()) a << QStringLiteral("--conninfo=") + o.conninfo;
  if (o.language) a << QStringLiteral("--language=") + QString::number(o.language);
  return a;
}

bool same(const PostCommandOptions& x, const PostCommandOptions& y) {
  return x.action == y.action && x.company == y.company && x.branchKey == y.branchKey && x.origin == y.origin &&
         x.start == y.start && x.end == y.end && x.simulate == y.simulate && x.refuseUnbalanced == y.refuseUnbalanced &&
         x.findingsPdf == y.findingsPdf && x.findingsCsv == y.findingsCsv && x.previewCsv == y.previewCsv &&
         x.json == y.json && x.history == y.history && x.conninfo == y.conninfo && x.language == y.language;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QStringList args;
  if (size > 0) {
    for (const QByteArray& part : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0'))
      args << QString::fromUtf8(part);
  }
  const QString input = args.join(QStringLiteral(" | "));
  QString error;
  const std::optional<PostCommandOptions> o = PostCommandOptions::parse(args, &error);
  check(o.has_value() == error.isEmpty(), "options or a message, never both or neither", input);
  if (!o) return 0;
  if (o->action == Action::Help) return 0;
  if (o->action == Action::History) {
    check(o->history >= 1 && o->history <= 10000, "--history between 1 and 10000", input);
    check(o->company == 0 && !o->start.isValid() && !o->end.isValid() && !o->simulate && !o->refuseUnbalanced &&
              o->findingsPdf.isEmpty() && o->findingsCsv.isEmpty() && o->previewCsv.isEmpty() && !o->branchKey,
          "--history with no option of a run", input);
  } else {
    check(o->company >= 1 && o->company <= 999999999, "a real company", input);
    check(o->start.isValid() && o->end.isValid() && o->start <= o->end, "a period that starts before it ends", input);
    check(!(o->simulate && o->refuseUnbalanced), "--simulate and --refuse-unbalanced never together", input);
    check(o->previewCsv.isEmpty() || o->simulate || o->refuseUnbalanced, "a preview only with a simulation", input);
    check(o->findingsPdf.isEmpty() || o->findingsPdf != o->findingsCsv, "two different findings files", input);
    check(o->previewCsv.isEmpty() || (o->previewCsv != o->findingsPdf && o->previewCsv != o->findingsCsv),
          "the preview file is not a findings file", input);
    check(o->history == 0, "a run lists no history", input);
  }
  check(o->language == 0 || PostCommandOptions::requestedLanguage(args) == o->language,
        "the language known before parsing is the one parsed", input);
  QString again;
  const std::optional<PostCommandOptions> reparsed = PostCommandOptions::parse(canonical(*o), &again);
  check(reparsed && same(*o, *reparsed), "the accepted options typed again parse the same", input + u'\n' + again);
  return 0;
}
