// tarvo-post's arguments: what is accepted, and a clear Portuguese message for what is not.
#include "PostCommandOptions.h"

#include <gtest/gtest.h>

using tarvo::PostCommandOptions;

namespace {

std::optional<PostCommandOptions> parse(const QStringList& args, QString* error = nullptr) {
  QString ignored;
  return PostCommandOptions::parse(args, error ? error : &ignored);
}

TEST(PostCommandOptions, AFullSelectionInBothDateStyles) {
  const auto o =
      parse({"--company", "1", "--branch=2", "--from", "01/03/2025", "--to=2025-03-31", "--origin", "9", "--simulate",
             "--findings-pdf", "a.pdf", "--findings-csv", "a.csv", "--json", "--conninfo", "host=/tmp dbname=x"});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->action, PostCommandOptions::Action::Run);
  EXPECT_EQ(o->company, 1);
  EXPECT_EQ(o->branchKey, std::optional<double>(2));
  EXPECT_EQ(o->origin, 9);
  EXPECT_EQ(o->start, QDate(2025, 3, 1));
  EXPECT_EQ(o->end, QDate(2025, 3, 31));
  EXPECT_TRUE(o->simulate);
  EXPECT_TRUE(o->json);
  EXPECT_EQ(o->findingsPdf, "a.pdf");
  EXPECT_EQ(o->findingsCsv, "a.csv");
  EXPECT_EQ(o->conninfo, "host=/tmp dbname=x");
}

TEST(PostCommandOptions, DefaultsAreTheWindowsBranchAllOriginsAndAPostingRun) {
  const auto o = parse({"--company", "3", "--from", "2025-03-01", "--to", "2025-03-01"});
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->branchKey);  // the window's preselection
  EXPECT_EQ(o->origin, 0);
  EXPECT_FALSE(o->simulate);
  EXPECT_FALSE(o->progress);  // a terminal decides
  EXPECT_FALSE(o->quiet);
}

TEST(PostCommandOptions, ASwitchGivenTwiceMeansTheSame) {
  const auto o = parse(
      {"--company", "3", "--json", "--simulate", "--from", "2025-03-01", "--to", "2025-03-01", "--json", "--simulate"});
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->json);
  EXPECT_TRUE(o->simulate);
  for (const char* output : {"--progress", "--quiet"}) {
    SCOPED_TRACE(output);
    const auto twice = parse({"--company", "3", "--from", "2025-03-01", "--to", "2025-03-01", output, output});
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->progress, std::string(output) == "--progress");
    EXPECT_EQ(twice->quiet, std::string(output) == "--quiet");
  }
}

TEST(PostCommandOptions, HistoryHelpAndVersion) {
  const auto h = parse({"--history", "5", "--json"});
  ASSERT_TRUE(h);
  EXPECT_EQ(h->action, PostCommandOptions::Action::History);
  EXPECT_EQ(h->history, 5);
  EXPECT_FALSE(parse({"--company", "x", "--help"}));  // the bad value comes first
  EXPECT_EQ(parse({"--help", "--company", "x"})->action, PostCommandOptions::Action::Help);
  EXPECT_TRUE(PostCommandOptions::helpText().contains("Códigos de saída"));
  EXPECT_EQ(parse({"-h"})->action, PostCommandOptions::Action::Help);
  EXPECT_EQ(parse({"--version"})->action, PostCommandOptions::Action::Version);
  EXPECT_EQ(parse({"--version", "--company", "x"})->action, PostCommandOptions::Action::Version);
  EXPECT_FALSE(parse({"--version=1"}));  // a switch
}

TEST(PostCommandOptions, HelpNamesEveryOptionTheParserTakes) {
  // Each option with a value that the parser accepts, as the help must show it.
  const struct {
    const char* usage;
    QStringList args;
  } options[] = {
      {"--company CÓDIGO", {"--company", "1", "--from", "2025-03-01", "--to", "2025-03-02"}},
      {"--branch CHAVE", {"--company", "1", "--branch", "1", "--from", "2025-03-01", "--to", "2025-03-02"}},
      {"--from DATA", {"--company", "1", "--from", "2025-03-01", "--to", "2025-03-02"}},
      {"--to DATA", {"--company", "1", "--from", "2025-03-01", "--to", "2025-03-02"}},
      {"--origin CÓDIGO", {"--company", "1", "--origin", "2", "--from", "2025-03-01", "--to", "2025-03-02"}},
      {"--simulate ", {"--company", "1", "--simulate", "--from", "2025-03-01", "--to", "2025-03-02"}},
      {"--findings-pdf ARQ", {"--company", "1", "--findings-pdf", "a", "--from", "2025-03-01", "--to", "2025-03-02"}},
      {"--findings-csv ARQ", {"--company", "1", "--findings-csv", "a", "--from", "2025-03-01", "--to", "2025-03-02"}},
      {"--refuse-unbalanced ", {"--company", "1", "--refuse-unbalanced", "--from", "2025-03-01", "--to", "2025-03-02"}},
      {"--preview-csv ARQ",
       {"--company", "1", "--simulate", "--preview-csv", "p", "--from", "2025-03-01", "--to", "2025-03-02"}},
      {"--json ", {"--history", "1", "--json"}},
      {"--history N", {"--history", "1"}},
      {"--conninfo TEXTO", {"--history", "1", "--conninfo", "x"}},
      {"--odbc TEXTO", {"--history", "1", "--odbc", "DSN=x;"}},
      {"--help ", {"--help"}},
      {"--version ", {"--version"}},
  };
  const QString help = PostCommandOptions::helpText();
  for (const auto& option : options) {
    EXPECT_TRUE(help.contains(QStringLiteral("\n  ") + QString::fromUtf8(option.usage))) << option.usage;
    QString error;
    EXPECT_TRUE(parse(option.args, &error)) << option.usage << ": " << error.toStdString();
  }
}

struct Bad {
  const char* name;
  QStringList args;
  const char* message;  // what the user reads
};

void PrintTo(const Bad& b, std::ostream* os) { *os << b.name; }

class BadArguments : public ::testing::TestWithParam<Bad> {};

TEST_P(BadArguments, AreRefusedWithAClearMessage) {
  QString error;
  EXPECT_FALSE(parse(GetParam().args, &error));
  EXPECT_EQ(error, QString::fromUtf8(GetParam().message));
}

const QStringList kPeriod = {"--from", "01/03/2025", "--to", "31/03/2025"};

INSTANTIATE_TEST_SUITE_P(
    Cases, BadArguments,
    ::testing::Values(
        Bad{"no_company", kPeriod, "Informe a empresa (--company)."},
        Bad{"conninfo_and_odbc", QStringList{"--history", "1", "--conninfo", "x", "--odbc", "DSN=x;"},
            "--conninfo e --odbc não se combinam: a conexão é uma só."},
        Bad{"company_zero", QStringList{"--company", "0"} + kPeriod,
            "Valor fora do intervalo para --company: 0 (de 1 a 999999999)."},
        Bad{"company_negative", QStringList{"--company", "-1"} + kPeriod,
            "Valor inválido para --company: \"-1\" (use um número inteiro)."},
        Bad{"company_decimal", QStringList{"--company", "1.5"} + kPeriod,
            "Valor inválido para --company: \"1.5\" (use um número inteiro)."},
        Bad{"company_sql", QStringList{"--company", "1 or 1=1"} + kPeriod,
            "Valor inválido para --company: \"1 or 1=1\" (use um número inteiro)."},
        Bad{"company_newline", QStringList{"--company", "1\n"} + kPeriod,
            "Valor inválido para --company: \"1\n\" (use um número inteiro)."},
        Bad{"company_twice", QStringList{"--company", "1", "--company", "2"} + kPeriod,
            "--company foi informada mais de uma vez."},
        Bad{"company_twice_inline", QStringList{"--company=1", "--company=1"} + kPeriod,
            "--company foi informada mais de uma vez."},
        Bad{"history_twice", {"--history", "3", "--history", "4"}, "--history foi informada mais de uma vez."},
        Bad{"file_twice", QStringList{"--company", "1", "--findings-csv", "a", "--findings-csv=b"} + kPeriod,
            "--findings-csv foi informada mais de uma vez."},
        Bad{"switch_with_value", QStringList{"--company", "1", "--simulate=no"} + kPeriod,
            "--simulate não recebe valor."},
        Bad{"stray_argument", QStringList{"--company", "1", "2"} + kPeriod,
            "Opção desconhecida: \"2\". Use --help para ver as opções."},
        Bad{"missing_value", {"--company"}, "Falta o valor de --company."},
        Bad{"missing_value_last", QStringList{"--company", "1"} + kPeriod + QStringList{"--origin"},
            "Falta o valor de --origin."},
        Bad{"no_period", {"--company", "1"}, "Informe o período (--from e --to)."},
        Bad{"february_31",
            {"--company", "1", "--from", "31/02/2025", "--to", "31/03/2025"},
            "Data inválida para --from: \"31/02/2025\" (use dd/mm/aaaa ou aaaa-mm-dd)."},
        Bad{"american_date",
            {"--company", "1", "--from", "03/31/2025", "--to", "31/03/2025"},
            "Data inválida para --from: \"03/31/2025\" (use dd/mm/aaaa ou aaaa-mm-dd)."},
        Bad{"date_newline",
            {"--company", "1", "--from", "01/03/2025\n", "--to", "31/03/2025"},
            "Data inválida para --from: \"01/03/2025\n\" (use dd/mm/aaaa ou aaaa-mm-dd)."},
        Bad{"iso_date_newline",
            {"--company", "1", "--from", "2025-03-01", "--to", "2025-03-31\n"},
            "Data inválida para --to: \"2025-03-31\n\" (use dd/mm/aaaa ou aaaa-mm-dd)."},
        Bad{"short_year",
            {"--company", "1", "--from", "01/03/25", "--to", "31/03/2025"},
            "Data inválida para --from: \"01/03/25\" (use dd/mm/aaaa ou aaaa-mm-dd)."},
        Bad{"past_what_the_database_holds",
            {"--company", "1", "--from", "01/12/9999", "--to", "31/12/9999"},
            "Data fora do intervalo para --to: \"31/12/9999\" (até 30/12/9999)."},
        Bad{"past_it_in_iso",
            {"--company", "1", "--from", "9999-12-31", "--to", "9999-12-31"},
            "Data fora do intervalo para --from: \"9999-12-31\" (até 30/12/9999)."},
        Bad{"end_before_start",
            {"--company", "1", "--from", "2025-03-31", "--to", "2025-03-01"},
            "Período inicial não pode ser maior que o final !"},
        Bad{"unknown_option", QStringList{"--company", "1", "--force"} + kPeriod,
            "Opção desconhecida: \"--force\". Use --help para ver as opções."},
        Bad{"history_with_selection",
            {"--history", "3", "--company", "1"},
            "--history não se combina com as opções de processamento."},
        Bad{"history_zero", {"--history", "0"}, "Valor fora do intervalo para --history: 0 (de 1 a 10000)."},
        Bad{"same_file", QStringList{"--company", "1", "--findings-pdf", "x", "--findings-csv", "x"} + kPeriod,
            "--findings-pdf e --findings-csv não podem ser o mesmo arquivo."},
        Bad{"preview_without_simulation", QStringList{"--company", "1", "--preview-csv", "p.csv"} + kPeriod,
            "--preview-csv só se usa com --simulate ou --refuse-unbalanced."},
        Bad{"preview_same_file",
            QStringList{"--company", "1", "--simulate", "--preview-csv", "x", "--findings-csv", "x"} + kPeriod,
            "--preview-csv não pode ser o mesmo arquivo das inconsistências."},
        Bad{"simulate_and_refuse", QStringList{"--company", "1", "--simulate", "--refuse-unbalanced"} + kPeriod,
            "--simulate e --refuse-unbalanced não se combinam."},
        Bad{"quiet_and_progress", QStringList{"--company", "1", "--quiet", "--progress"} + kPeriod,
            "--quiet e --progress não se combinam."},
        Bad{"history_with_quiet",
            {"--history", "3", "--quiet"},
            "--history não se combina com as opções de processamento."},
        Bad{"history_with_refuse",
            {"--history", "3", "--refuse-unbalanced"},
            "--history não se combina com as opções de processamento."}),
    [](const auto& info) { return std::string(info.param.name); });

}
