#include "PostCommandOptions.h"

#include "LanguageTranslation.h"
#include "PostingPeriod.h"
#include "PostingUndo.h"

#include <QCommandLineParser>
#include <QtGlobal>
#include <libpq-fe.h>
#include <QRegularExpression>
#include <QSet>

namespace tarvo {

namespace {

enum class Opt {
  Company,
  Branch,
  From,
  To,
  Origin,
  Simulate,
  RefuseUnbalanced,
  RefuseEcdErrors,
  FindingsPdf,
  FindingsCsv,
  PreviewCsv,
  Json,
  Progress,
  Quiet,
  History,
  Conninfo,
  Odbc,
  Language,
  Help,
  Version,
  Undo,
  Reason
};

// Every option once: the parser, the checks and the help read this table.
struct OptionSpec {
  Opt id;
  const char* name;         // long name, without "--"
  const char* valueName;    // nullptr for a switch
  bool ofARun;              // part of a posting run or simulation: not with --history
  const char* section;      // heading of the help section this option opens, or nullptr
  const char* description;  // a "\n" continues on an indented line of the help
};
// The help's words are translated (context "PostCommandOptions"); the names are not.

const OptionSpec kOptions[] = {
    {Opt::Company, "company", QT_TRANSLATE_NOOP("PostCommandOptions", "CÓDIGO"), true,
     QT_TRANSLATE_NOOP("PostCommandOptions", "Seleção"),
     QT_TRANSLATE_NOOP("PostCommandOptions", "empresa (obrigatória)")},
    {Opt::Branch, "branch", QT_TRANSLATE_NOOP("PostCommandOptions", "CHAVE"), true, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions",
                       "filial: 0 = todas, 1 = matriz, outra = chave da filial; sem ela, a\n"
                       "que a janela preseleciona (a da própria empresa, se coligada; senão todas)")},
    {Opt::From, "from", QT_TRANSLATE_NOOP("PostCommandOptions", "DATA"), true, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions", "data inicial, dd/mm/aaaa ou aaaa-mm-dd (obrigatória)")},
    {Opt::To, "to", QT_TRANSLATE_NOOP("PostCommandOptions", "DATA"), true, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions", "data final, dd/mm/aaaa ou aaaa-mm-dd (obrigatória)")},
    {Opt::Origin, "origin", QT_TRANSLATE_NOOP("PostCommandOptions", "CÓDIGO"), true, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions", "origem do movimento: 0 = todas (padrão)")},
    {Opt::Simulate, "simulate", nullptr, true, QT_TRANSLATE_NOOP("PostCommandOptions", "Execução e saída"),
     QT_TRANSLATE_NOOP("PostCommandOptions", "simula sem gravar nada (o banco fica como estava)")},
    {Opt::RefuseUnbalanced, "refuse-unbalanced", nullptr, true, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions",
                       "processa e só grava se nenhum lançamento gerado ficar\n"
                       "desbalanceado (senão sai com 3 e nada é gravado)")},
    {Opt::RefuseEcdErrors, "refuse-ecd-errors", nullptr, true, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions",
                       "processa e só grava se a pré-validação ECD não encontrar\n"
                       "erros no movimento gerado (senão sai com 3 e nada é gravado)")},
    {Opt::FindingsPdf, "findings-pdf", QT_TRANSLATE_NOOP("PostCommandOptions", "ARQ"), true, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions", "grava as inconsistências no relatório em PDF")},
    {Opt::FindingsCsv, "findings-csv", QT_TRANSLATE_NOOP("PostCommandOptions", "ARQ"), true, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions", "grava as inconsistências em CSV (UTF-8, separador \";\")")},
    {Opt::PreviewCsv, "preview-csv", QT_TRANSLATE_NOOP("PostCommandOptions", "ARQ"), true, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions",
                       "grava a prévia do movimento (totais por conta) em CSV; só com\n"
                       "--simulate ou --refuse-unbalanced (o que foi gravado)")},
    {Opt::Json, "json", nullptr, false, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions",
                       "imprime na saída padrão um resumo de uma linha em JSON (com a\n"
                       "prévia do movimento, quando houve simulação); com --history, a\n"
                       "lista dos processamentos, um array JSON numa linha só")},
    {Opt::Progress, "progress", nullptr, true, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions",
                       "mostra o andamento na saída de erros também quando ela não é um\n"
                       "terminal (sem ela, o andamento só aparece num terminal)")},
    {Opt::Quiet, "quiet", nullptr, true, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions", "não imprime nada além dos erros (e da linha de --json, se pedida)")},
    {Opt::History, "history", "N", false, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions", "lista os N últimos processamentos e simulações")},
    {Opt::Conninfo, "conninfo", QT_TRANSLATE_NOOP("PostCommandOptions", "TEXTO"), false, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions",
                       "conexão (texto de conexão ou URI do PostgreSQL); sem ela, valem\n"
                       "as configurações de implantação (TARVO_SETTINGS, TARVO_DB_*) e\n"
                       "as variáveis PG*")},
    {Opt::Odbc, "odbc", QT_TRANSLATE_NOOP("PostCommandOptions", "TEXTO"), false, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions",
                       "conexão por ODBC (texto de conexão ODBC: DSN=... ou\n"
                       "Driver={...};...), em vez de --conninfo")},
    {Opt::Language, "language", "N", false, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions",
                       "idioma das mensagens: 1 = português, 2 = espanhol, 3 = inglês;\n"
                       "sem ela, vale o LC_ALL, LC_MESSAGES ou LANG do ambiente")},
    {Opt::Help, "help", nullptr, false, nullptr, QT_TRANSLATE_NOOP("PostCommandOptions", "mostra esta ajuda")},
    {Opt::Version, "version", nullptr, false, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions", "mostra a versão do comando, da biblioteca, do Qt e da libpq")},
    {Opt::Undo, "undo", "ID", true, QT_TRANSLATE_NOOP("PostCommandOptions", "Desfazer um processamento"),
     QT_TRANSLATE_NOOP("PostCommandOptions",
                       "remove os lançamentos do processamento ID (veja --history); com\n"
                       "--simulate, mostra o que seria removido e não remove nada")},
    {Opt::Reason, "reason", QT_TRANSLATE_NOOP("PostCommandOptions", "TEXTO"), true, nullptr,
     QT_TRANSLATE_NOOP("PostCommandOptions",
                       "o motivo do desfazimento (obrigatório com --undo sem --simulate;\n"
                       "pelo menos 10 caracteres e duas palavras)")},
};

const char kHelpShortName[] = "h";

QString dashed(const OptionSpec& option) { return QStringLiteral("--") + QLatin1String(option.name); }

// The table's entry for a name as the parser reports it ("company", "h"); nullptr if none.
const OptionSpec* optionNamed(const QString& name) {
  const QString wanted = name == QLatin1String(kHelpShortName) ? QStringLiteral("help") : name;
  for (const OptionSpec& option : kOptions)
    if (wanted == QLatin1String(option.name)) return &option;
  return nullptr;
}

// The table's entry for an argument as typed ("--company", "-h"); nullptr if none.
const OptionSpec* optionTyped(const QString& arg) {
  if (arg.startsWith(QLatin1String("--"))) return optionNamed(arg.mid(2));
  if (arg == QLatin1Char('-') + QLatin1String(kHelpShortName)) return optionNamed(QString::fromLatin1(kHelpShortName));
  return nullptr;
}

QString unknownOption(const QString& arg) {
  return PostCommandOptions::tr("Opção desconhecida: \"%1\". Use --help para ver as opções.").arg(arg);
}

// Why QCommandLineParser refused the arguments, in our words: its own are Qt's.
QString syntaxError(const QStringList& args, const QCommandLineParser& parser) {
  const QStringList unknown = parser.unknownOptionNames();
  if (!unknown.isEmpty())
    return unknownOption((unknown.first().size() > 1 ? QStringLiteral("--") : QStringLiteral("-")) + unknown.first());
  // Only the last argument can miss its value: the parser takes the next argument, whatever it is.
  if (!args.isEmpty()) {
    if (const OptionSpec* option = optionTyped(args.last()); option && option->valueName)
      return PostCommandOptions::tr("Falta o valor de %1.").arg(dashed(*option));
  }
  for (const QString& arg : args) {
    const qsizetype eq = arg.indexOf(u'=');
    if (const OptionSpec* option = eq > 0 ? optionTyped(arg.left(eq)) : nullptr; option && !option->valueName)
      return PostCommandOptions::tr("%1 não recebe valor.").arg(dashed(*option));
  }
  return unknownOption(args.join(u' '));
}

struct Checks {
  QString* error;

  bool fail(const QString& message) {
    if (error) *error = message;
    return false;
  }

  // A whole value of digits: no sign, no spaces, nothing after it (not even a line break).
  bool number(const QString& name, const QString& text, qint64 min, qint64 max, qint64& out) {
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,9}")));
    if (!digits.match(text).hasMatch())
      return fail(PostCommandOptions::tr("Valor inválido para %1: \"%2\" (use um número inteiro).").arg(name, text));
    out = text.toLongLong();
    if (out < min || out > max)
      return fail(PostCommandOptions::tr("Valor fora do intervalo para %1: %2 (de %3 a %4).")
                      .arg(name, text, QString::number(min), QString::number(max)));
    return true;
  }

  bool date(const QString& name, const QString& text, QDate& out) {
    out = PostCommandOptions::parseDate(text);
    if (!out.isValid())
      return fail(
          PostCommandOptions::tr("Data inválida para %1: \"%2\" (use dd/mm/aaaa ou aaaa-mm-dd).").arg(name, text));
    // Oracle's dates end at 31/12/9999, and the period's statements read the day after its end.
    if (out > PostCommandOptions::kLatestDate)
      return fail(PostCommandOptions::tr("Data fora do intervalo para %1: \"%2\" (até %3).")
                      .arg(name, text, PostCommandOptions::kLatestDate.toString(QStringLiteral("dd/MM/yyyy"))));
    return true;
  }

  bool file(const QString& name, const QString& text, QString& out) {
    out = text;
    return !text.isEmpty() || fail(PostCommandOptions::tr("Falta o nome do arquivo de %1.").arg(name));
  }
};

}

const QDate PostCommandOptions::kLatestDate(9999, 12, 30);

QDate PostCommandOptions::parseDate(const QString& text) {
  static const QRegularExpression brazilian(
      QRegularExpression::anchoredPattern(QStringLiteral("\\d{2}/\\d{2}/\\d{4}")));
  static const QRegularExpression iso(QRegularExpression::anchoredPattern(QStringLiteral("\\d{4}-\\d{2}-\\d{2}")));
  if (brazilian.match(text).hasMatch()) return QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
  if (iso.match(text).hasMatch()) return QDate::fromString(text, Qt::ISODate);
  return {};
}

namespace {

// The arguments as QCommandLineParser reads them; false (the error said) when it cannot.
bool readSyntax(QCommandLineParser& parser, const QStringList& args, Checks& c) {
  for (const OptionSpec& option : kOptions) {
    QStringList names{QString::fromLatin1(option.name)};
    if (option.id == Opt::Help) names << QString::fromLatin1(kHelpShortName);
    parser.addOption(option.valueName ? QCommandLineOption(names, QString(), QString::fromUtf8(option.valueName))
                                      : QCommandLineOption(names));
  }
  // The parser takes the first argument for the program's name.
  if (!parser.parse(QStringList{QStringLiteral("tarvo-post")} + args)) return c.fail(syntaxError(args, parser));
  if (!parser.positionalArguments().isEmpty()) return c.fail(unknownOption(parser.positionalArguments().first()));
  return true;
}

struct Taken {
  PostCommandOptions o;
  QSet<Opt> seen;
  bool sawRunOption = false;
  bool final = false;  // --help or --version: nothing after them matters
};

// One option's value into the options; false (the error said) when it is not valid.
bool takeValue(const OptionSpec& option, const QString& name, const QString& v, Checks& c, Taken& t) {
  PostCommandOptions& o = t.o;
  qint64 n = 0;
  bool ok = true;
  switch (option.id) {
    case Opt::Help:
      o.action = PostCommandOptions::Action::Help;
      t.final = true;
      break;
    case Opt::Version:
      o.action = PostCommandOptions::Action::Version;
      t.final = true;
      break;
    case Opt::Company:
      ok = c.number(name, v, 1, 999999999, n);
      o.company = double(n);
      break;
    case Opt::Branch:
      ok = c.number(name, v, 0, 999999999, n);
      o.branchKey = double(n);
      break;
    case Opt::Origin:
      ok = c.number(name, v, 0, 999999999, n);
      o.origin = double(n);
      break;
    case Opt::From: ok = c.date(name, v, o.start); break;
    case Opt::To: ok = c.date(name, v, o.end); break;
    case Opt::Simulate: o.simulate = true; break;
    case Opt::RefuseUnbalanced: o.refuseUnbalanced = true; break;
    case Opt::RefuseEcdErrors: o.refuseEcdErrors = true; break;
    case Opt::PreviewCsv: ok = c.file(name, v, o.previewCsv); break;
    case Opt::FindingsPdf: ok = c.file(name, v, o.findingsPdf); break;
    case Opt::FindingsCsv: ok = c.file(name, v, o.findingsCsv); break;
    case Opt::Json: o.json = true; break;
    case Opt::Progress: o.progress = true; break;
    case Opt::Quiet: o.quiet = true; break;
    case Opt::History:
      ok = c.number(name, v, 1, 10000, n);
      o.history = int(n);
      break;
    case Opt::Conninfo: o.conninfo = v; break;
    case Opt::Odbc: o.odbc = v; break;
    case Opt::Language:
      ok = c.number(name, v, Languages::kPortuguese, Languages::kEnglish, n);
      o.language = int(n);
      break;
    case Opt::Undo:
      ok = c.number(name, v, 1, 999999999, n);
      o.undoRun = n;
      break;
    case Opt::Reason: o.reason = v; break;
  }
  return ok;
}

// In the order typed: help stops there, a bad value before it is still refused. A value
// given twice is refused, never the last one silently; a switch given twice means the same.
std::optional<Taken> takeValues(const QCommandLineParser& parser, Checks& c) {
  Taken t;
  for (const QString& found : parser.optionNames()) {
    const OptionSpec& option = *optionNamed(found);
    const QString name = dashed(option);
    if (t.seen.contains(option.id) && option.valueName) {
      c.fail(PostCommandOptions::tr("%1 foi informada mais de uma vez.").arg(name));
      return std::nullopt;
    }
    t.seen.insert(option.id);
    t.sawRunOption = t.sawRunOption || option.ofARun;
    const QString v = option.valueName ? parser.value(QString::fromLatin1(option.name)) : QString();
    if (!takeValue(option, name, v, c, t)) return std::nullopt;
    if (t.final) break;
  }
  return t;
}

// An undo's options: its selection is the run's own.
bool checkUndo(PostCommandOptions& o, const QSet<Opt>& seen, Checks& c) {
  // The undo takes its selection from the run it undoes.
  for (const Opt other : {Opt::Company, Opt::Branch, Opt::From, Opt::To, Opt::Origin, Opt::RefuseUnbalanced,
                          Opt::FindingsPdf, Opt::FindingsCsv, Opt::PreviewCsv}) {
    if (!seen.contains(other)) continue;
    for (const OptionSpec& option : kOptions)
      if (option.id == other)
        c.fail(PostCommandOptions::tr("--undo não se combina com %1: a seleção é a do processamento desfeito.")
                   .arg(dashed(option)));
    return false;
  }
  if (!seen.contains(Opt::Undo)) {
    c.fail(PostCommandOptions::tr("--reason só se usa com --undo."));
    return false;
  }
  if (!o.simulate) {
    if (const QString problem = PostingUndo::reasonProblem(o.reason); !problem.isEmpty()) {
      c.fail(problem + PostCommandOptions::tr(" Use --reason TEXTO."));
      return false;
    }
  }
  o.action = PostCommandOptions::Action::Undo;
  return true;
}

// A run's options: a company and a period, and options that go together.
bool checkRun(const PostCommandOptions& o, const QSet<Opt>& seen, Checks& c) {
  if (!seen.contains(Opt::Company)) {
    c.fail(PostCommandOptions::tr("Informe a empresa (--company)."));
    return false;
  }
  switch (PostingPeriod::check(o.start, o.end)) {
    case PostingPeriod::Problem::None: break;
    case PostingPeriod::Problem::Missing:
      c.fail(PostCommandOptions::tr("Informe o período (--from e --to)."));
      return false;
    case PostingPeriod::Problem::StartAfterEnd:
      c.fail(PostingPeriod::message(PostingPeriod::Problem::StartAfterEnd));
      return false;
  }
  if (!o.findingsPdf.isEmpty() && o.findingsPdf == o.findingsCsv) {
    c.fail(PostCommandOptions::tr("--findings-pdf e --findings-csv não podem ser o mesmo arquivo."));
    return false;
  }
  if (o.quiet && o.progress) {
    c.fail(PostCommandOptions::tr("--quiet e --progress não se combinam."));
    return false;
  }
  if (o.simulate && o.refuseUnbalanced) {
    c.fail(PostCommandOptions::tr("--simulate e --refuse-unbalanced não se combinam."));
    return false;
  }
  if (o.simulate && o.refuseEcdErrors) {
    c.fail(PostCommandOptions::tr("--simulate e --refuse-ecd-errors não se combinam."));
    return false;
  }
  // The preview exists only where a simulation ran.
  if (!o.previewCsv.isEmpty() && !o.simulate && !o.refuseUnbalanced) {
    c.fail(PostCommandOptions::tr("--preview-csv só se usa com --simulate ou --refuse-unbalanced."));
    return false;
  }
  if (!o.previewCsv.isEmpty() && (o.previewCsv == o.findingsPdf || o.previewCsv == o.findingsCsv)) {
    c.fail(PostCommandOptions::tr("--preview-csv não pode ser o mesmo arquivo das inconsistências."));
    return false;
  }
  return true;
}

}  // namespace

std::optional<PostCommandOptions> PostCommandOptions::parse(const QStringList& args, QString* error) {
  QCommandLineParser parser;
  Checks c{error};
  if (!readSyntax(parser, args, c)) return std::nullopt;
  std::optional<Taken> t = takeValues(parser, c);
  if (!t) return std::nullopt;
  if (t->final) return t->o;
  if (t->seen.contains(Opt::Conninfo) && t->seen.contains(Opt::Odbc)) {
    c.fail(tr("--conninfo e --odbc não se combinam: a conexão é uma só."));
    return std::nullopt;
  }
  if (t->seen.contains(Opt::History)) {
    if (t->sawRunOption) {
      c.fail(tr("--history não se combina com as opções de processamento."));
      return std::nullopt;
    }
    t->o.action = Action::History;
    return t->o;
  }
  if (t->seen.contains(Opt::Undo) || t->seen.contains(Opt::Reason)) {
    if (!checkUndo(t->o, t->seen, c)) return std::nullopt;
    return t->o;
  }
  if (!checkRun(t->o, t->seen, c)) return std::nullopt;
  return t->o;
}

int PostCommandOptions::requestedLanguage(const QStringList& args) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    QString value;
    if (args[i] == QLatin1String("--language") && i + 1 < args.size())
      value = args[i + 1];
    else if (args[i].startsWith(QLatin1String("--language=")))
      value = args[i].mid(11);
    else
      continue;
    bool ok = false;
    const int n = value.toInt(&ok);
    if (ok && n >= Languages::kPortuguese && n <= Languages::kEnglish) return n;
    break;  // refused by parse(), in the environment's language
  }
  return Languages::fromEnvironment();
}

QString PostCommandOptions::versionText() {
  // libpq gives its version as major * 10000 + minor (10 and later).
  const int libpq = PQlibVersion();
  return QStringLiteral("tarvo-post %1\n%2\nQt %3\nlibpq %4.%5")
      .arg(QStringLiteral(TARVO_VERSION), QStringLiteral(TARVO_SONAME), QString::fromLatin1(qVersion()),
           QString::number(libpq / 10000), QString::number(libpq % 10000));
}

QString PostCommandOptions::helpText() {
  QString text =
      tr("Uso: tarvo-post --company CÓDIGO --from DATA --to DATA [opções]\n"
         "     tarvo-post --history N [--json] [--conninfo TEXTO]\n"
         "     tarvo-post --undo ID (--reason TEXTO | --simulate) [--json] [--conninfo TEXTO]\n"
         "\n"
         "Processa a contabilização do movimento (como \"Processar Contabilização\" do ERP):\n"
         "verificação da estrutura do plano de contas, verificação de encerramento do exercício,\n"
         "geração dos lançamentos contábeis e gravação. Com --simulate, apenas simula: mostra as\n"
         "inconsistências e desfaz tudo.\n");
  const QString indent(24, u' ');
  for (const OptionSpec& option : kOptions) {
    if (option.section) text += QStringLiteral("\n%1:\n").arg(tr(option.section));
    QString usage = dashed(option);
    if (option.valueName) usage += u' ' + tr(option.valueName);
    const QStringList lines = tr(option.description).split(u'\n');
    text += QStringLiteral("  ") + usage.leftJustified(20) + QStringLiteral("  ") + lines.first() + u'\n';
    for (qsizetype i = 1; i < lines.size(); ++i) text += indent + lines[i] + u'\n';
  }
  text += u'\n';
  text +=
      tr("Códigos de saída:\n"
         "  0  processado (ou simulado); inconsistências da geração vão no resumo\n"
         "  1  falha: erro do banco de dados, sem conexão, ou faltam as fontes do relatório\n"
         "     (a mensagem vai para a saída de erros); ou um arquivo de inconsistências não\n"
         "     foi gravado (o resumo diz o resultado do processamento)\n"
         "  2  recusado: argumentos inválidos, um arquivo de destino que não é um arquivo\n"
         "     comum, ou outra sessão processa a mesma empresa em período sobreposto (nada\n"
         "     foi executado)\n"
         "  3  interrompido por inconsistências da estrutura do plano de contas ou por\n"
         "     encerramento do exercício (nada foi gerado); com --refuse-unbalanced, também\n"
         "     quando a geração deixou lançamentos desbalanceados (nada foi gravado)\n"
         "  129, 130, 143  cancelado por SIGHUP, SIGINT (Ctrl+C) ou SIGTERM (128 + o número do\n"
         "     sinal): a instrução em andamento foi cancelada no servidor e nada foi\n"
         "     contabilizado; se a gravação já tinha terminado, o resultado é o processado.\n"
         "     Um segundo sinal durante o cancelamento encerra o programa na hora.\n");
  text +=
      tr("  Com --undo: 0 desfeito (ou simulado); 2 recusado: o processamento não existe, não é\n"
         "     um processamento gravado, já foi desfeito, ou outra sessão processa o período;\n"
         "     3 interrompido: encerramento do exercício no período, um processamento posterior\n"
         "     sobrepõe a seleção, ou os lançamentos mudaram desde o processamento. Em todos,\n"
         "     e num cancelamento, nenhum lançamento foi removido.\n");
  text += u'\n';
  text += tr("Exemplo (o mês anterior; num crontab, escreva \\% no lugar de %):\n");
  text += QStringLiteral(
      "  tarvo-post --company 1 --json \\\n"
      "             --from \"$(date -d \"$(date +%Y-%m-01) -1 month\" +%F)\" \\\n"
      "             --to \"$(date -d \"$(date +%Y-%m-01) -1 day\" +%F)\" \\\n"
      "             --findings-csv /var/lib/tarvo/inconsistencias.csv\n");
  return text;
}

}
