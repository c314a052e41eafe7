#include "PostCommandOptions.h"

#include <QRegularExpression>

namespace tarvo {

namespace {

struct Parser {
  const QStringList& args;
  QString* error;
  int i = 0;

  bool fail(const QString& message) {
    if (error) *error = message;
    return false;
  }

  // The value of "--name VALUE" or "--name=VALUE".
  bool value(const QString& name, const QString& inlineValue, bool hasInline, QString& out) {
    if (hasInline) {
      out = inlineValue;
    } else {
      if (i + 1 >= args.size()) return fail(QStringLiteral("Falta o valor de %1.").arg(name));
      out = args[++i];
    }
    return true;
  }

  bool number(const QString& name, const QString& text, qint64 min, qint64 max, qint64& out) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
      return fail(QStringLiteral("Valor inválido para %1: \"%2\" (use um número inteiro).").arg(name, text));
    out = text.toLongLong();
    if (out < min || out > max)
      return fail(QStringLiteral("Valor fora do intervalo para %1: %2 (de %3 a %4).")
                      .arg(name, text, QString::number(min), QString::number(max)));
    return true;
  }

  bool date(const QString& name, const QString& text, QDate& out) {
    out = PostCommandOptions::parseDate(text);
    if (!out.isValid())
      return fail(QStringLiteral("Data inválida para %1: \"%2\" (use dd/mm/aaaa ou aaaa-mm-dd).").arg(name, text));
    return true;
  }
};

}

QDate PostCommandOptions::parseDate(const QString& text) {
  static const QRegularExpression brazilian(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
  static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  if (brazilian.match(text).hasMatch()) return QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
  if (iso.match(text).hasMatch()) return QDate::fromString(text, Qt::ISODate);
  return {};
}

std::optional<PostCommandOptions> PostCommandOptions::parse(const QStringList& args, QString* error) {
  PostCommandOptions o;
  Parser p{args, error};
  bool sawCompany = false, sawSelection = false, sawHistory = false;
  for (p.i = 0; p.i < args.size(); ++p.i) {
    const QString arg = args[p.i];
    const int eq = arg.indexOf(u'=');
    const bool hasInline = arg.startsWith(QLatin1String("--")) && eq > 0;
    const QString name = hasInline ? arg.left(eq) : arg;
    const QString inlineValue = hasInline ? arg.mid(eq + 1) : QString();
    QString v;
    qint64 n = 0;
    bool ok = true;
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
      o.action = Action::Help;
      return o;
    } else if (name == QLatin1String("--company")) {
      ok = p.value(name, inlineValue, hasInline, v) && p.number(name, v, 1, 999999999, n);
      o.company = double(n);
      sawCompany = sawSelection = true;
    } else if (name == QLatin1String("--branch")) {
      ok = p.value(name, inlineValue, hasInline, v) && p.number(name, v, 0, 999999999, n);
      o.branchKey = double(n);
      sawSelection = true;
    } else if (name == QLatin1String("--origin")) {
      ok = p.value(name, inlineValue, hasInline, v) && p.number(name, v, 0, 999999999, n);
      o.origin = double(n);
      sawSelection = true;
    } else if (name == QLatin1String("--from")) {
      ok = p.value(name, inlineValue, hasInline, v) && p.date(name, v, o.start);
      sawSelection = true;
    } else if (name == QLatin1String("--to")) {
      ok = p.value(name, inlineValue, hasInline, v) && p.date(name, v, o.end);
      sawSelection = true;
    } else if (name == QLatin1String("--simulate") && !hasInline) {
      o.simulate = sawSelection = true;
    } else if (name == QLatin1String("--findings-pdf")) {
      ok = p.value(name, inlineValue, hasInline, o.findingsPdf);
      if (ok && o.findingsPdf.isEmpty()) ok = p.fail(QStringLiteral("Falta o nome do arquivo de --findings-pdf."));
      sawSelection = true;
    } else if (name == QLatin1String("--findings-csv")) {
      ok = p.value(name, inlineValue, hasInline, o.findingsCsv);
      if (ok && o.findingsCsv.isEmpty()) ok = p.fail(QStringLiteral("Falta o nome do arquivo de --findings-csv."));
      sawSelection = true;
    } else if (name == QLatin1String("--json") && !hasInline) {
      o.json = true;
    } else if (name == QLatin1String("--history")) {
      ok = p.value(name, inlineValue, hasInline, v) && p.number(name, v, 1, 10000, n);
      o.history = int(n);
      sawHistory = true;
    } else if (name == QLatin1String("--conninfo")) {
      ok = p.value(name, inlineValue, hasInline, o.conninfo);
    } else {
      ok = p.fail(QStringLiteral("Opção desconhecida: \"%1\". Use --help para ver as opções.").arg(arg));
    }
    if (!ok) return std::nullopt;
  }
  if (sawHistory) {
    if (sawSelection) {
      p.fail(QStringLiteral("--history não se combina com as opções de processamento."));
      return std::nullopt;
    }
    o.action = Action::History;
    return o;
  }
  if (!sawCompany) {
    p.fail(QStringLiteral("Informe a empresa (--company)."));
    return std::nullopt;
  }
  if (!o.start.isValid() || !o.end.isValid()) {
    p.fail(QStringLiteral("Informe o período (--from e --to)."));
    return std::nullopt;
  }
  if (o.end < o.start) {
    p.fail(QStringLiteral("Período inicial não pode ser maior que o final !"));
    return std::nullopt;
  }
  if (!o.findingsPdf.isEmpty() && o.findingsPdf == o.findingsCsv) {
    p.fail(QStringLiteral("--findings-pdf e --findings-csv não podem ser o mesmo arquivo."));
    return std::nullopt;
  }
  return o;
}

QString PostCommandOptions::helpText() {
  return QStringLiteral(
      "Uso: tarvo-post --company CÓDIGO --from DATA --to DATA [opções]\n"
      "     tarvo-post --history N [--json] [--conninfo TEXTO]\n"
      "\n"
      "Processa a contabilização do movimento (como \"Processar Contabilização\" do ERP):\n"
      "verificação da estrutura do plano de contas, verificação de encerramento do exercício,\n"
      "geração dos lançamentos contábeis e gravação. Com --simulate, apenas simula: mostra as\n"
      "inconsistências e desfaz tudo.\n"
      "\n"
      "Seleção:\n"
      "  --company CÓDIGO      empresa (obrigatória)\n"
      "  --branch CHAVE        filial: 0 = todas (padrão), 1 = matriz, outra = chave da filial\n"
      "  --from DATA           data inicial, dd/mm/aaaa ou aaaa-mm-dd (obrigatória)\n"
      "  --to DATA             data final, dd/mm/aaaa ou aaaa-mm-dd (obrigatória)\n"
      "  --origin CÓDIGO       origem do movimento: 0 = todas (padrão)\n"
      "\n"
      "Execução e saída:\n"
      "  --simulate            simula sem gravar nada (o banco fica como estava)\n"
      "  --findings-pdf ARQ    grava as inconsistências no relatório em PDF\n"
      "  --findings-csv ARQ    grava as inconsistências em CSV (UTF-8, separador \";\")\n"
      "  --json                imprime na saída padrão um resumo de uma linha em JSON\n"
      "  --history N           lista os N últimos processamentos e simulações\n"
      "  --conninfo TEXTO      conexão (texto de conexão ou URI do PostgreSQL); sem ela, valem\n"
      "                        as configurações de implantação (TARVO_SETTINGS, TARVO_DB_*) e\n"
      "                        as variáveis PG*\n"
      "  --help                mostra esta ajuda\n"
      "\n"
      "Códigos de saída:\n"
      "  0  processado (ou simulado); inconsistências da geração vão no resumo\n"
      "  1  falha (erro do banco de dados; a mensagem vai para a saída de erros)\n"
      "  2  recusado: argumentos inválidos, ou outra sessão processa a mesma empresa em\n"
      "     período sobreposto (nada foi executado)\n"
      "  3  interrompido por inconsistências da estrutura do plano de contas ou por\n"
      "     encerramento do exercício (nada foi gerado)\n"
      "\n"
      "Exemplo (agendador, todo dia às 2h, o mês anterior):\n"
      "  tarvo-post --company 1 --from 2025-03-01 --to 2025-03-31 --json \\\n"
      "             --findings-csv /var/lib/tarvo/inconsistencias.csv\n");
}

}
