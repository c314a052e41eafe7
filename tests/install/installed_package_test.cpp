// The Debian package as an administrator gets it: unpacked with dpkg-deb -x into a throwaway
// root, its control fields, its files, and its programs run from there against the test
// cluster. Nothing of the build tree is put on a search path: the installed command and
// library must find everything by themselves.
#include "InstallTestSupport.h"
#include "TestEnvironment.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace tarvo::test;

namespace {

const QString kSoName = QStringLiteral("libtarvoctb.so." TARVO_SOVERSION);
const QString kLibraryFile = QStringLiteral("libtarvoctb.so." TARVO_VERSION);

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "Key: value" fields of a control file; continuation lines are joined to their field.
QHash<QString, QString> controlFields(const QString& text) {
  QHash<QString, QString> fields;
  QString key;
  for (const QString& line : text.split(u'\n')) {
    if (line.startsWith(u' ') && !key.isEmpty()) {
      fields[key] += u'\n' + line.trimmed();
    } else if (const qsizetype colon = line.indexOf(u':'); colon > 0) {
      key = line.left(colon);
      fields[key] = line.mid(colon + 1).trimmed();
    }
  }
  return fields;
}

// Whether the installed packages of this machine satisfy one alternative of a Depends
// item, "name" or "name (op version)".
bool satisfiedHere(const QString& alternative) {
  static const QRegularExpression item(QStringLiteral("^([a-z0-9.+-]+)(?::\\w+)?(?:\\s*\\((<<|<=|=|>=|>>)\\s*([^)]+)\\))?$"));
  const auto m = item.match(alternative.trimmed());
  if (!m.hasMatch()) return false;
  const Ran query = runProgram(QStringLiteral("dpkg-query"),
                               {QStringLiteral("-W"), QStringLiteral("-f=${db:Status-Abbrev}|${Version}"), m.captured(1)},
                               bareEnvironment());
  const QStringList statusVersion = query.out.split(u'|');
  if (query.exitCode != 0 || statusVersion.size() != 2 || !statusVersion[0].startsWith(QLatin1String("ii"))) return false;
  if (m.captured(2).isEmpty()) return true;
  static const QHash<QString, QString> operators = {{QStringLiteral("<<"), QStringLiteral("lt")},
                                                    {QStringLiteral("<="), QStringLiteral("le")},
                                                    {QStringLiteral("="), QStringLiteral("eq")},
                                                    {QStringLiteral(">="), QStringLiteral("ge")},
                                                    {QStringLiteral(">>"), QStringLiteral("gt")}};
  return runProgram(QStringLiteral("dpkg"),
                    {QStringLiteral("--compare-versions"), statusVersion[1], operators.value(m.captured(2)), m.captured(3)},
                    bareEnvironment())
             .exitCode == 0;
}

// The names exports.map makes global.
QStringList exportedNames() {
  const QString map = QString::fromUtf8(fileBytes(QStringLiteral(TARVO_EXPORTS_MAP)));
  const qsizetype global = map.indexOf(QLatin1String("global:"));
  const qsizetype local = map.indexOf(QLatin1String("local:"));
  QStringList names;
  if (global < 0 || local < global) return names;
  for (QString name : map.mid(global + 7, local - global - 7).split(u';')) {
    name = name.trimmed();
    if (!name.isEmpty()) names << name;
  }
  names.sort();
  return names;
}

class InstalledPackage : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    const QStringList debs = QDir(QStringLiteral(TARVO_PACKAGE_DIR)).entryList({QStringLiteral("*.deb")}, QDir::Files);
    if (debs.size() != 1) {
      setupError_ = "expected one package in " TARVO_PACKAGE_DIR ", found " + debs.join(u' ').toStdString();
      return;
    }
    deb_ = QStringLiteral(TARVO_PACKAGE_DIR "/") + debs.front();
    root_ = std::make_unique<QTemporaryDir>();
    const Ran unpack = runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, root_->path()}, bareEnvironment());
    if (unpack.exitCode != 0) setupError_ = "dpkg-deb -x failed: " + unpack.err.toStdString();
  }
  static void TearDownTestSuite() { root_.reset(); }

  void SetUp() override { ASSERT_TRUE(setupError_.empty()) << setupError_; }

  static QString installed(const QString& path) { return root_->path() + QStringLiteral("/usr/") + path; }
  static QString libraryDir() { return installed(QStringLiteral(TARVO_INSTALL_LIBDIR)); }
  static QString command() { return installed(QStringLiteral("bin/tarvo-post")); }

  // A scheduler's environment plus where the test cluster is, as the ERP's user.
  static QProcessEnvironment clusterEnvironment() {
    QProcessEnvironment env = bareEnvironment();
    for (const char* name : {"PGHOST", "PGPORT", "PGDATABASE"}) env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    env.insert(QStringLiteral("PGUSER"), QStringLiteral("tarvo_demo"));
    env.insert(QStringLiteral("TARVO_ROLE_PASSWORD"), QLatin1String(tarvo::test::kRolePassword));
    return env;
  }

  static inline std::string setupError_;
  static inline QString deb_;
  static inline std::unique_ptr<QTemporaryDir> root_;
};

TEST_F(InstalledPackage, ControlFieldsNameEveryRuntimeDependencyAndThisMachineHasThem) {
  const Ran info = runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_}, bareEnvironment());
  ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
  const auto fields = controlFields(info.out);
  EXPECT_EQ(fields.value(QStringLiteral("Package")), QStringLiteral("tarvo-ctb"));
  EXPECT_EQ(fields.value(QStringLiteral("Version")), QStringLiteral(TARVO_VERSION));
  const Ran arch = runProgram(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}, bareEnvironment());
  EXPECT_EQ(fields.value(QStringLiteral("Architecture")), arch.out.trimmed());

  QSet<QString> names;
  for (const QString& item : fields.value(QStringLiteral("Depends")).split(u',')) {
    const QStringList alternatives = item.split(u'|');
    bool satisfied = false;
    for (const QString& alternative : alternatives) {
      names.insert(alternative.trimmed().section(u' ', 0, 0));
      satisfied = satisfied || satisfiedHere(alternative);
    }
    EXPECT_TRUE(satisfied) << "not installed here: " << item.trimmed().toStdString();
  }
  // Computed from the binaries by dpkg-shlibdeps, and what they load without linking it.
  for (const char* needed : {"libc6", "libstdc++6", "libpq5", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                             "libqt6printsupport6", "fonts-liberation", "qt6-translations-l10n"})
    EXPECT_TRUE(names.contains(QString::fromLatin1(needed))) << needed << " missing from Depends: "
                                                             << fields.value(QStringLiteral("Depends")).toStdString();
}

TEST_F(InstalledPackage, FilesAreInTheStandardPlaces) {
  const struct {
    QString path;
    QString linkTo;  // for a symbolic link: its target
    bool executable;
  } files[] = {
      {QStringLiteral("bin/tarvo-post"), {}, true},
      {QStringLiteral(TARVO_INSTALL_LIBDIR "/") + kLibraryFile, {}, false},
      {QStringLiteral(TARVO_INSTALL_LIBDIR "/") + kSoName, kLibraryFile, false},
      {QStringLiteral(TARVO_INSTALL_LIBDIR "/libtarvoctb.so"), kSoName, false},
      {QStringLiteral("include/tarvoctb.h"), {}, false},
      {QStringLiteral("share/man/man1/tarvo-post.1.gz"), {}, false},
      {QStringLiteral("share/tarvo-ctb/db/install"), {}, true},
      {QStringLiteral("share/doc/tarvo-ctb/README.md"), {}, false},
      {QStringLiteral("share/doc/tarvo-ctb/deployment-settings.md"), {}, false},
      {QStringLiteral("share/doc/tarvo-ctb/examples/tarvo-post.service"), {}, false},
      {QStringLiteral("share/doc/tarvo-ctb/examples/tarvo-post.timer"), {}, false},
      {QStringLiteral("share/doc/tarvo-ctb/examples/tarvo-post.cron"), {}, false},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.path.toStdString());
    const QFileInfo info(installed(f.path));
    EXPECT_TRUE(info.exists());
    EXPECT_EQ(info.isSymLink() ? QFileInfo(info.symLinkTarget()).fileName() : QString(), f.linkTo);
    EXPECT_EQ(info.isExecutable(), f.executable);
  }
  EXPECT_TRUE(fileBytes(installed(QStringLiteral("include/tarvoctb.h"))) ==
              fileBytes(QString::fromUtf8(kSourceDir) + QStringLiteral("/src/library/tarvoctb.h")));
  // Only the exports' C header: the search dialogs are not exported, so their header is not.
  EXPECT_EQ(QDir(installed(QStringLiteral("include"))).entryList(QDir::Files | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("tarvoctb.h")});

  // Every database script of the tree, as it is there.
  const QString db = QString::fromUtf8(kSourceDir) + QStringLiteral("/db");
  int scripts = 0;
  for (QDirIterator it(db, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); ++scripts) {
    const QString source = it.next();
    const QString copy = installed(QStringLiteral("share/tarvo-ctb/db/") + QDir(db).relativeFilePath(source));
    EXPECT_TRUE(fileBytes(copy) == fileBytes(source)) << copy.toStdString();
  }
  EXPECT_GT(scripts, 10);
}

TEST_F(InstalledPackage, LibraryCarriesItsSonameAndExportsOnlyTheExportsMap) {
  const QString library = libraryDir() + u'/' + kLibraryFile;
  const Ran dynamic = runProgram(QStringLiteral("readelf"), {QStringLiteral("-d"), library}, bareEnvironment());
  ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err.toStdString();
  EXPECT_TRUE(dynamic.out.contains(QStringLiteral("Library soname: [%1]").arg(kSoName))) << dynamic.out.toStdString();

  const Ran symbols = runProgram(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), library},
                                 bareEnvironment());
  ASSERT_EQ(symbols.exitCode, 0) << symbols.err.toStdString();
  QStringList defined;
  for (const QString& line : symbols.out.split(u'\n', Qt::SkipEmptyParts)) defined << line.section(u' ', 2, 2);
  defined.sort();
  ASSERT_FALSE(exportedNames().isEmpty());
  EXPECT_EQ(defined, exportedNames());
}

TEST_F(InstalledPackage, BinariesNeedNothingOfTheBuildTree) {
  const QString tree = QString::fromUtf8(kSourceDir);
  for (const QString& binary : {command(), libraryDir() + u'/' + kLibraryFile}) {
    SCOPED_TRACE(binary.toStdString());
    const Ran dynamic = runProgram(QStringLiteral("readelf"), {QStringLiteral("-d"), binary}, bareEnvironment());
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err.toStdString();
    EXPECT_FALSE(dynamic.out.contains(QLatin1String("RPATH")) || dynamic.out.contains(QLatin1String("RUNPATH")))
        << dynamic.out.toStdString();
    // No path of the checkout baked in (debug information, a plugin or data folder).
    EXPECT_FALSE(fileBytes(binary).contains(tree.toUtf8()));

    const Ran ldd = runProgram(QStringLiteral("ldd"), {binary}, bareEnvironment());
    ASSERT_EQ(ldd.exitCode, 0) << ldd.err.toStdString();
    EXPECT_FALSE(ldd.out.contains(QLatin1String("not found"))) << ldd.out.toStdString();
    EXPECT_FALSE(ldd.out.contains(tree)) << ldd.out.toStdString();
    EXPECT_TRUE(ldd.out.contains(QLatin1String("libQt6Core.so.6 => /"))) << ldd.out.toStdString();
  }
}

TEST_F(InstalledPackage, InstalledCommandGivesTheHelpOfTheBuiltOne) {
  const Ran help = runProgram(command(), {QStringLiteral("--help")}, bareEnvironment());
  ASSERT_EQ(help.exitCode, 0) << help.err.toStdString();
  const Ran built = runProgram(QStringLiteral(TARVO_POST_EXE), {QStringLiteral("--help")}, bareEnvironment());
  EXPECT_TRUE(help.out.startsWith(QLatin1String("Uso: tarvo-post"))) << help.out.toStdString();
  EXPECT_EQ(help.out, built.out);
}

TEST_F(InstalledPackage, InstalledCommandSimulatesAgainstTheDatabase) {
  // The posting test programs share the demo database: one at a time.
  const PgConnPtr serial = holdDemoDatabase();
  const std::string entries = "select count(*) || '/' || coalesce(sum(valor), 0) from tarvo_fis.lancamento_contabil "
                              "where codigo_empresa = 3";
  const std::string before = scalarRaw(connectRaw().get(), entries);

  QTemporaryDir out;
  const QString pdf = out.filePath(QStringLiteral("inconsistencias.pdf"));
  const Ran run = runProgram(command(),
                             {QStringLiteral("--company"), QStringLiteral("3"), QStringLiteral("--from"),
                              QStringLiteral("01/03/2025"), QStringLiteral("--to"), QStringLiteral("31/03/2025"),
                              QStringLiteral("--simulate"), QStringLiteral("--json"), QStringLiteral("--findings-pdf"), pdf},
                             clusterEnvironment());
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  QJsonParseError error;
  const QJsonObject summary = QJsonDocument::fromJson(run.out.trimmed().toUtf8(), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
  EXPECT_EQ(summary.value(QStringLiteral("outcome")).toString(), QStringLiteral("simulated"));
  EXPECT_GE(summary.value(QStringLiteral("findings")).toInt(), 1);  // the demo's company 3 has findings in March 2025

  // What the database now holds: the simulation recorded as such, and nothing posted.
  const qint64 runId = qint64(summary.value(QStringLiteral("run_id")).toDouble());
  ASSERT_GT(runId, 0);
  EXPECT_EQ(scalarRaw(connectRaw().get(), "select outcome || '/' || entries || '/' || findings "
                                          "from tarvo_ctb.posting_run_history where id_run = " + std::to_string(runId)),
            "simulated/" + std::to_string(summary.value(QStringLiteral("entries")).toInt()) + "/" +
                std::to_string(summary.value(QStringLiteral("findings")).toInt()));
  EXPECT_EQ(scalarRaw(connectRaw().get(), entries), before);

  // The report drawn with the fonts the package depends on.
  EXPECT_TRUE(fileBytes(pdf).startsWith("%PDF-"));
}

TEST_F(InstalledPackage, InstalledLibraryOpensThePostingWindowInAHostAndSearchesItsFolderForPlugins) {
  QTemporaryDir out;
  const QString shot = out.filePath(QStringLiteral("janela.png"));
  const QString library = libraryDir() + u'/' + kSoName;
  QProcessEnvironment env = clusterEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
  const Ran host = runProgram(QStringLiteral(TARVO_HOST_QT_EXE),
                              {QStringLiteral("--library"), library, QStringLiteral("--screenshot"), shot}, env);
  ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();

  const QImage image(shot);
  ASSERT_FALSE(image.isNull());
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 10) << "the screen shows no window";

  // Qt plugins next to the library: its folder in the throwaway root, found by the library.
  EXPECT_TRUE(host.err.contains(QStringLiteral("\"%1/platforms\"").arg(libraryDir()))) << host.err.toStdString();
}

TEST_F(InstalledPackage, InstalledDatabaseScriptsLoadIntoAnEmptyDatabase) {
  const std::string name = "tarvo_installed_" + std::to_string(QCoreApplication::applicationPid());
  PgConnPtr admin = connectRaw();
  execRaw(admin.get(), "drop database if exists " + name);
  execRaw(admin.get(), "create database " + name);
  struct Drop {
    PGconn* admin;
    std::string name;
    ~Drop() {
      try {
        execRaw(admin, "drop database if exists " + name + " with (force)");
      } catch (const std::exception&) {
      }
    }
  } drop{admin.get(), name};

  QProcessEnvironment env = clusterEnvironment();
  env.insert(QStringLiteral("PGUSER"), QStringLiteral("tarvo"));
  env.insert(QStringLiteral("PGDATABASE"), QString::fromStdString(name));
  const Ran install = runProgram(installed(QStringLiteral("share/tarvo-ctb/db/install")), {QStringLiteral("none")}, env);
  ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();

  PgConnPtr fresh(PQconnectdb((connectionString() + " dbname=" + name).c_str()));
  ASSERT_EQ(PQstatus(fresh.get()), CONNECTION_OK);
  EXPECT_EQ(scalarRaw(fresh.get(), "select count(*) from pg_namespace where nspname in ('tarvo', 'tarvo_fis', 'tarvo_ctb', 'compat')"),
            "4");
  EXPECT_EQ(scalarRaw(fresh.get(), "select to_regprocedure('tarvo_fis.pkg_contabilizacao$gera_contabilizacao"
                                   "(numeric, numeric, date, timestamp, numeric)') is not null"),
            "t");
}

TEST_F(InstalledPackage, ManualPageIsFoundByNameAndNamesInstalledFiles) {
  QProcessEnvironment env = bareEnvironment();
  env.insert(QStringLiteral("MANPATH"), installed(QStringLiteral("share/man")));
  const Ran where = runProgram(QStringLiteral("man"), {QStringLiteral("-w"), QStringLiteral("tarvo-post")}, env);
  EXPECT_EQ(where.out.trimmed(), installed(QStringLiteral("share/man/man1/tarvo-post.1.gz"))) << where.err.toStdString();

  const Ran page = renderManualPage(QStringLiteral("tarvo-post"), env);
  ASSERT_EQ(page.exitCode, 0) << page.err.toStdString();
  EXPECT_EQ(page.err, QString());
  EXPECT_TRUE(page.out.startsWith(QLatin1String("TARVO-POST(1)")));
  int named = 0;
  for (const QString& line : section(page.out, QStringLiteral("ARQUIVOS"))) {
    if (!line.trimmed().startsWith(QLatin1String("/usr/"))) continue;
    ++named;
    EXPECT_TRUE(QFileInfo::exists(root_->path() + line.trimmed())) << line.trimmed().toStdString();
  }
  EXPECT_GT(named, 0);
}

TEST_F(InstalledPackage, SystemdExamplesPassSystemdsVerification) {
  const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
  if (analyze.isEmpty()) GTEST_SKIP() << "systemd-analyze is not installed";
  QProcessEnvironment env = bareEnvironment();
  env.insert(QStringLiteral("MANPATH"), installed(QStringLiteral("share/man")));  // Documentation=man:tarvo-post(1)
  const QString examples = installed(QStringLiteral("share/doc/tarvo-ctb/examples/"));
  const Ran verify = runProgram(analyze, {QStringLiteral("verify"), examples + QStringLiteral("tarvo-post.service"),
                                          examples + QStringLiteral("tarvo-post.timer")},
                                env);
  EXPECT_EQ(verify.exitCode, 0) << verify.err.toStdString();
  EXPECT_EQ(verify.err + verify.out, QString());
}

}  // namespace
