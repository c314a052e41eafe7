// The Debian packages as an administrator gets them: unpacked with dpkg-deb -x into a
// throwaway root, their control fields and maintainer scripts, their files, and their programs
// run from there against the test cluster. Nothing of the build tree is put on a search path:
// the installed command and library must find everything by themselves.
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
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <memory>

using namespace tarvo::test;

namespace {

const QString kSoName = QStringLiteral("libtarvoctb.so." TARVO_SOVERSION);
const QString kLibraryFile = QStringLiteral("libtarvoctb.so." TARVO_VERSION);
// Named after the SONAME, as Debian names a runtime library's package.
const QString kLibraryPackage = QStringLiteral("libtarvoctb" TARVO_SOVERSION);
const QString kDevPackage = QStringLiteral("libtarvoctb-dev");
const QString kPostPackage = QStringLiteral("tarvo-post");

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
  static const QRegularExpression item(
      QStringLiteral("^([a-z0-9.+-]+)(?::\\w+)?(?:\\s*\\((<<|<=|=|>=|>>)\\s*([^)]+)\\))?$"));
  const auto m = item.match(alternative.trimmed());
  if (!m.hasMatch()) return false;
  const Ran query = runProgram(
      QStringLiteral("dpkg-query"),
      {QStringLiteral("-W"), QStringLiteral("-f=${db:Status-Abbrev}|${Version}"), m.captured(1)}, bareEnvironment());
  const QStringList statusVersion = query.out.split(u'|');
  if (query.exitCode != 0 || statusVersion.size() != 2 || !statusVersion[0].startsWith(QLatin1String("ii")))
    return false;
  if (m.captured(2).isEmpty()) return true;
  static const QHash<QString, QString> operators = {{QStringLiteral("<<"), QStringLiteral("lt")},
                                                    {QStringLiteral("<="), QStringLiteral("le")},
                                                    {QStringLiteral("="), QStringLiteral("eq")},
                                                    {QStringLiteral(">="), QStringLiteral("ge")},
                                                    {QStringLiteral(">>"), QStringLiteral("gt")}};
  return runProgram(
             QStringLiteral("dpkg"),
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
    root_ = std::make_unique<QTemporaryDir>();
    for (const QString& name : debs) {
      const QString deb = QStringLiteral(TARVO_PACKAGE_DIR "/") + name;
      const Ran package = runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Package")},
                                     bareEnvironment());
      debs_[package.out.trimmed()] = deb;
      const Ran unpack =
          runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root_->path()}, bareEnvironment());
      if (unpack.exitCode != 0) setupError_ = "dpkg-deb -x failed: " + unpack.err.toStdString();
    }
    QStringList names = debs_.keys();
    names.sort();
    QStringList expected{kDevPackage, kLibraryPackage, kPostPackage};
    expected.sort();
    if (names != expected)
      setupError_ = "expected the packages " + expected.join(u' ').toStdString() + " in " TARVO_PACKAGE_DIR ", found " +
                    debs.join(u' ').toStdString();
  }
  static void TearDownTestSuite() { root_.reset(); }

  void SetUp() override { ASSERT_TRUE(setupError_.empty()) << setupError_; }

  static QString installed(const QString& path) { return root_->path() + QStringLiteral("/usr/") + path; }
  static QString libraryDir() { return installed(QStringLiteral(TARVO_INSTALL_LIBDIR)); }
  static QString command() { return installed(QStringLiteral("bin/tarvo-post")); }

  // The files a package holds, as "usr/bin/tarvo-post" (folders and links too).
  static QSet<QString> contents(const QString& package) {
    QSet<QString> files;
    QProcess tar;
    tar.start(QStringLiteral("sh"),
              {QStringLiteral("-c"), QStringLiteral("dpkg-deb --fsys-tarfile \"$0\" | tar -t"), debs_.value(package)});
    tar.waitForFinished(60000);
    for (QString line : QString::fromUtf8(tar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
      if (line.startsWith(QLatin1String("./"))) line = line.mid(2);
      if (line.endsWith(u'/')) line.chop(1);
      if (!line.isEmpty()) files.insert(line);
    }
    return files;
  }

  // A package's control member (control, postinst, triggers, ...) extracted into dir.
  static bool controlInto(const QString& package, const QString& dir) {
    return runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), debs_.value(package), dir}, bareEnvironment())
               .exitCode == 0;
  }

  // A scheduler's environment plus where the test cluster is, as the ERP's user.
  static QProcessEnvironment clusterEnvironment() {
    QProcessEnvironment env = bareEnvironment();
    for (const char* name : {"PGHOST", "PGPORT", "PGDATABASE"})
      env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    env.insert(QStringLiteral("PGUSER"), QStringLiteral("tarvo_demo"));
    env.insert(QStringLiteral("TARVO_ROLE_PASSWORD"), QLatin1String(tarvo::test::kRolePassword));
    return env;
  }

  static inline std::string setupError_;
  static inline QHash<QString, QString> debs_;  // package name: its .deb
  static inline std::unique_ptr<QTemporaryDir> root_;
};

TEST_F(InstalledPackage, ControlFieldsNameEveryRuntimeDependencyAndThisMachineHasThem) {
  const Ran arch = runProgram(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}, bareEnvironment());
  const QString exactly = QStringLiteral(" (= " TARVO_VERSION ")");
  const struct {
    QString package, section;
    QStringList needed;  // computed from the binaries by dpkg-shlibdeps, and what they load without linking it
  } packages[] = {
      {kLibraryPackage,
       QStringLiteral("libs"),
       {"libc6", "libstdc++6", "libpq5", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6printsupport6",
        "fonts-liberation", "qt6-translations-l10n"}},
      {kDevPackage, QStringLiteral("libdevel"), {kLibraryPackage}},
      {kPostPackage,
       QStringLiteral("misc"),
       {"libc6", "libstdc++6", "libpq5", "libqt6core6", "libqt6gui6", "fonts-liberation", "qt6-translations-l10n",
        "systemd-standalone-sysusers", "systemd-standalone-tmpfiles"}},
  };
  for (const auto& p : packages) {
    SCOPED_TRACE(p.package.toStdString());
    const Ran info =
        runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), debs_.value(p.package)}, bareEnvironment());
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const auto fields = controlFields(info.out);
    EXPECT_EQ(fields.value(QStringLiteral("Package")), p.package);
    EXPECT_EQ(fields.value(QStringLiteral("Version")), QStringLiteral(TARVO_VERSION));
    EXPECT_EQ(fields.value(QStringLiteral("Architecture")), arch.out.trimmed());
    EXPECT_EQ(fields.value(QStringLiteral("Section")), p.section);

    QSet<QString> names;
    for (const QString& item : fields.value(QStringLiteral("Depends")).split(u',', Qt::SkipEmptyParts)) {
      bool satisfied = false;
      for (const QString& alternative : item.split(u'|')) {
        names.insert(alternative.trimmed().section(u' ', 0, 0));
        // Our own packages are not installed here: the dev package names this very build.
        if (alternative.trimmed() == kLibraryPackage + exactly) satisfied = true;
        satisfied = satisfied || satisfiedHere(alternative);
      }
      EXPECT_TRUE(satisfied) << "not installed here: " << item.trimmed().toStdString();
    }
    for (const QString& needed : p.needed)
      EXPECT_TRUE(names.contains(needed))
          << needed.toStdString() << " missing from Depends: " << fields.value(QStringLiteral("Depends")).toStdString();
  }
  // The header and link belong to exactly this build of the library.
  const auto dev = controlFields(
      runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), debs_.value(kDevPackage)}, bareEnvironment()).out);
  EXPECT_TRUE(dev.value(QStringLiteral("Depends")).contains(kLibraryPackage + exactly))
      << dev.value(QStringLiteral("Depends")).toStdString();
}

// The library's package runs ldconfig through dpkg's trigger and has no maintainer script;
// tarvo-post's postinst applies its user and folders; every package documents its copyright
// (DEP-5) and its changelog.
TEST_F(InstalledPackage, ControlMembersAndDocumentsOfEveryPackage) {
  QTemporaryDir control;
  ASSERT_TRUE(controlInto(kLibraryPackage, control.path()));
  EXPECT_EQ(fileBytes(control.filePath(QStringLiteral("triggers"))), QByteArray("activate-noawait ldconfig\n"));
  for (const char* script : {"preinst", "postinst", "prerm", "postrm"})
    EXPECT_FALSE(QFileInfo::exists(control.filePath(QLatin1String(script)))) << script;
  EXPECT_TRUE(fileBytes(control.filePath(QStringLiteral("shlibs")))
                  .startsWith(("libtarvoctb " TARVO_SOVERSION " " + kLibraryPackage).toUtf8()));

  for (const QString& package : {kLibraryPackage, kDevPackage, kPostPackage}) {
    SCOPED_TRACE(package.toStdString());
    const QString doc = QStringLiteral("usr/share/doc/") + package;
    const QSet<QString> files = contents(package);
    EXPECT_TRUE(files.contains(doc + QStringLiteral("/copyright")));
    EXPECT_TRUE(files.contains(doc + QStringLiteral("/changelog.gz")));
    EXPECT_TRUE(fileBytes(root_->path() + u'/' + doc + QStringLiteral("/copyright"))
                    .startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    const Ran changelog = runProgram(QStringLiteral("sh"),
                                     {QStringLiteral("-c"), QStringLiteral("zcat \"$0\" | head -1"),
                                      root_->path() + u'/' + doc + QStringLiteral("/changelog.gz")},
                                     bareEnvironment());
    EXPECT_TRUE(changelog.out.startsWith(QStringLiteral("tarvo-ctb (" TARVO_VERSION ") ")))
        << changelog.out.toStdString();
  }
}

// Which package holds which file: the runtime library alone in libtarvoctb0, the header and the
// unversioned link in the dev package, everything of the command in tarvo-post.
TEST_F(InstalledPackage, FilesAreInTheStandardPlacesAndTheirPackages) {
  const QString lib = QStringLiteral(TARVO_INSTALL_LIBDIR "/");
  const struct {
    QString path;
    QString package;
    QString linkTo;  // for a symbolic link: its target
    bool executable;
  } files[] = {
      {lib + kLibraryFile, kLibraryPackage, {}, false},
      {lib + kSoName, kLibraryPackage, kLibraryFile, false},
      {lib + QStringLiteral("libtarvoctb.so"), kDevPackage, kSoName, false},
      {QStringLiteral("include/tarvoctb.h"), kDevPackage, {}, false},
      {QStringLiteral("bin/tarvo-post"), kPostPackage, {}, true},
      {QStringLiteral("share/man/man1/tarvo-post.1.gz"), kPostPackage, {}, false},
      {QStringLiteral("share/tarvo-ctb/db/install"), kPostPackage, {}, true},
      {QStringLiteral("lib/sysusers.d/tarvo-post.conf"), kPostPackage, {}, false},
      {QStringLiteral("lib/tmpfiles.d/tarvo-post.conf"), kPostPackage, {}, false},
      {QStringLiteral("share/doc/tarvo-post/README.md"), kPostPackage, {}, false},
      {QStringLiteral("share/doc/tarvo-post/deployment-settings.md"), kPostPackage, {}, false},
      {QStringLiteral("share/doc/tarvo-post/examples/tarvo-post.service"), kPostPackage, {}, false},
      {QStringLiteral("share/doc/tarvo-post/examples/tarvo-post.timer"), kPostPackage, {}, false},
      {QStringLiteral("share/doc/tarvo-post/examples/cron.d/tarvo-post"), kPostPackage, {}, false},
  };
  QHash<QString, QSet<QString>> held;
  for (const QString& package : {kLibraryPackage, kDevPackage, kPostPackage}) held[package] = contents(package);
  for (const auto& f : files) {
    SCOPED_TRACE(f.path.toStdString());
    const QFileInfo info(installed(f.path));
    EXPECT_TRUE(info.exists());
    EXPECT_EQ(info.isSymLink() ? QFileInfo(info.symLinkTarget()).fileName() : QString(), f.linkTo);
    EXPECT_EQ(info.isExecutable(), f.executable);
    for (auto it = held.cbegin(); it != held.cend(); ++it)
      EXPECT_EQ(it.value().contains(QStringLiteral("usr/") + f.path), it.key() == f.package) << it.key().toStdString();
  }
  // The runtime package holds the library and nothing a linker or a person reads.
  for (const QString& file : held.value(kLibraryPackage)) {
    const QFileInfo info(root_->path() + u'/' + file);
    if (info.isDir() && !info.isSymLink()) continue;
    EXPECT_TRUE(file.startsWith(QStringLiteral("usr/") + lib) ||
                file.startsWith(QStringLiteral("usr/share/doc/") + kLibraryPackage + u'/'))
        << file.toStdString();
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

  const Ran symbols = runProgram(QStringLiteral("nm"),
                                 {QStringLiteral("-D"), QStringLiteral("--defined-only"), library}, bareEnvironment());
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
  const std::string entries =
      "select count(*) || '/' || coalesce(sum(valor), 0) from tarvo_fis.lancamento_contabil "
      "where codigo_empresa = 3";
  const std::string before = scalarRaw(connectRaw().get(), entries);

  QTemporaryDir out;
  const QString pdf = out.filePath(QStringLiteral("inconsistencias.pdf"));
  const Ran run =
      runProgram(command(),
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
  EXPECT_EQ(scalarRaw(connectRaw().get(),
                      "select outcome || '/' || entries || '/' || findings "
                      "from tarvo_ctb.posting_run_history where id_run = " +
                          std::to_string(runId)),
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
  const Ran install =
      runProgram(installed(QStringLiteral("share/tarvo-ctb/db/install")), {QStringLiteral("none")}, env);
  ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();

  PgConnPtr fresh(PQconnectdb((connectionString() + " dbname=" + name).c_str()));
  ASSERT_EQ(PQstatus(fresh.get()), CONNECTION_OK);
  EXPECT_EQ(
      scalarRaw(fresh.get(),
                "select count(*) from pg_namespace where nspname in ('tarvo', 'tarvo_fis', 'tarvo_ctb', 'compat')"),
      "4");
  EXPECT_EQ(scalarRaw(fresh.get(),
                      "select to_regprocedure('tarvo_fis.pkg_contabilizacao$gera_contabilizacao"
                      "(numeric, numeric, date, timestamp, numeric)') is not null"),
            "t");
}

TEST_F(InstalledPackage, ManualPageIsFoundByNameAndNamesInstalledFiles) {
  QProcessEnvironment env = bareEnvironment();
  env.insert(QStringLiteral("MANPATH"), installed(QStringLiteral("share/man")));
  const Ran where = runProgram(QStringLiteral("man"), {QStringLiteral("-w"), QStringLiteral("tarvo-post")}, env);
  EXPECT_EQ(where.out.trimmed(), installed(QStringLiteral("share/man/man1/tarvo-post.1.gz")))
      << where.err.toStdString();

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

// Debian's hardening in the binaries: relocations read-only (relro) and bound at load (now),
// and libc's fortified calls (__*_chk) in the command.
TEST_F(InstalledPackage, BinariesAreHardened) {
  for (const QString& binary : {command(), libraryDir() + u'/' + kLibraryFile}) {
    SCOPED_TRACE(binary.toStdString());
    const Ran headers = runProgram(QStringLiteral("readelf"), {QStringLiteral("-lW"), binary}, bareEnvironment());
    EXPECT_TRUE(headers.out.contains(QLatin1String("GNU_RELRO"))) << headers.out.toStdString();
    const Ran dynamic = runProgram(QStringLiteral("readelf"), {QStringLiteral("-dW"), binary}, bareEnvironment());
    EXPECT_TRUE(dynamic.out.contains(QRegularExpression(QStringLiteral("\\(FLAGS_1\\)\\s+Flags:.*\\bNOW\\b"))))
        << dynamic.out.toStdString();
  }
  const Ran symbols = runProgram(
      QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--undefined-only"), command()}, bareEnvironment());
  EXPECT_TRUE(symbols.out.contains(QRegularExpression(QStringLiteral("__\\w+_chk@")))) << symbols.out.toStdString();
}

// What tarvo-post's postinst does, in a root of its own (DPKG_ROOT, as dpkg hands it over):
// the user tarvo and its folders. The cron example runs as that user, from a file cron reads,
// and the systemd service too; the folders their commands write to are that user's.
TEST_F(InstalledPackage, PostinstCreatesTheUserAndFoldersTheSchedulingExamplesUse) {
  for (const char* tool : {"systemd-sysusers", "systemd-tmpfiles", "run-parts"})
    if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) GTEST_SKIP() << tool << " is not installed";
  QTemporaryDir root, control;
  ASSERT_TRUE(runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), debs_.value(kPostPackage), root.path()},
                         bareEnvironment())
                  .exitCode == 0);
  ASSERT_TRUE(controlInto(kPostPackage, control.path()));
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("etc")));
  QProcessEnvironment env = bareEnvironment();
  env.insert(QStringLiteral("DPKG_ROOT"), root.path());
  env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
  const Ran postinst = runProgram(control.filePath(QStringLiteral("postinst")), {QStringLiteral("configure")}, env);
  ASSERT_EQ(postinst.exitCode, 0) << postinst.err.toStdString();

  // The user, from the root's own passwd: a system user without a login.
  QString uid, gid, home, shell;
  for (const QString& line : QString::fromUtf8(fileBytes(root.filePath(QStringLiteral("etc/passwd")))).split(u'\n')) {
    const QStringList f = line.split(u':');
    if (f.size() == 7 && f[0] == QLatin1String("tarvo")) uid = f[2], gid = f[3], home = f[5], shell = f[6];
  }
  ASSERT_FALSE(uid.isEmpty()) << fileBytes(root.filePath(QStringLiteral("etc/passwd"))).toStdString();
  EXPECT_LT(uid.toInt(), 1000);
  EXPECT_EQ(home, QStringLiteral("/var/lib/tarvo"));
  EXPECT_TRUE(shell.endsWith(QLatin1String("nologin"))) << shell.toStdString();

  const auto ownedByTarvo = [&](const QString& folder, QFileDevice::Permissions others) {
    SCOPED_TRACE(folder.toStdString());
    const QFileInfo info(root.path() + folder);
    ASSERT_TRUE(info.isDir());
    EXPECT_EQ(QString::number(info.groupId()), gid);
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther), others);
  };
  ownedByTarvo(QStringLiteral("/var/lib/tarvo"), {});
  ownedByTarvo(QStringLiteral("/var/log/tarvo"), {});
  ownedByTarvo(QStringLiteral("/etc/tarvo"), {});  // the settings hold the passwords
  EXPECT_EQ(QString::number(QFileInfo(root.filePath(QStringLiteral("var/lib/tarvo"))).ownerId()), uid);
  EXPECT_EQ(QString::number(QFileInfo(root.filePath(QStringLiteral("var/log/tarvo"))).ownerId()), uid);

  // cron reads /etc/cron.d as run-parts does: only names of letters, digits, "_" and "-".
  const QString examples = root.filePath(QStringLiteral("usr/share/doc/tarvo-post/examples/"));
  const QStringList cronFiles = QDir(examples + QStringLiteral("cron.d")).entryList(QDir::Files);
  ASSERT_FALSE(cronFiles.isEmpty());
  const Ran listed = runProgram(QStringLiteral("run-parts"),
                                {QStringLiteral("--list"), examples + QStringLiteral("cron.d")}, bareEnvironment());
  for (const QString& name : cronFiles) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+$")).match(name).hasMatch());
    EXPECT_TRUE(listed.out.split(u'\n').contains(examples + QStringLiteral("cron.d/") + name))
        << listed.out.toStdString();
    // Every job runs as the user the package made, and writes into its folders.
    for (const QString& line : QString::fromUtf8(fileBytes(examples + QStringLiteral("cron.d/") + name)).split(u'\n')) {
      if (line.isEmpty() || line.startsWith(u'#') || line.contains(QRegularExpression(QStringLiteral("^\\w+="))))
        continue;
      EXPECT_EQ(line.simplified().section(u' ', 5, 5), QStringLiteral("tarvo")) << line.toStdString();
      const auto paths = QRegularExpression(QStringLiteral("(/var/(?:lib|log)/[^/ ]+)/")).globalMatch(line);
      int written = 0;
      for (auto it = paths; it.hasNext(); ++written) ownedByTarvo(it.next().captured(1), {});
      EXPECT_GT(written, 0) << line.toStdString();
    }
  }
  const QString service = QString::fromUtf8(fileBytes(examples + QStringLiteral("tarvo-post.service")));
  EXPECT_TRUE(service.contains(QStringLiteral("\nUser=tarvo\n"))) << service.toStdString();
  for (auto it = QRegularExpression(QStringLiteral("(/var/(?:lib|log)/[^/ ]+)/")).globalMatch(service); it.hasNext();)
    ownedByTarvo(it.next().captured(1), {});
}

TEST_F(InstalledPackage, InstalledCommandNamesItsVersionTheLibrarysSonameQtAndLibpq) {
  const Ran version = runProgram(command(), {QStringLiteral("--version")}, bareEnvironment());
  ASSERT_EQ(version.exitCode, 0) << version.err.toStdString();
  const Ran soname = runProgram(QStringLiteral("readelf"), {QStringLiteral("-d"), libraryDir() + u'/' + kLibraryFile},
                                bareEnvironment());
  const QString installedSoname =
      QRegularExpression(QStringLiteral("Library soname: \\[([^]]+)\\]")).match(soname.out).captured(1);
  ASSERT_FALSE(installedSoname.isEmpty()) << soname.out.toStdString();
  // This test links the same Qt and libpq of the machine as the command.
  const int libpq = PQlibVersion();
  EXPECT_EQ(version.out, QStringLiteral("tarvo-post %1\n%2\nQt %3\nlibpq %4.%5\n")
                             .arg(QStringLiteral(TARVO_VERSION), installedSoname, QString::fromLatin1(qVersion()))
                             .arg(libpq / 10000)
                             .arg(libpq % 10000));
  EXPECT_EQ(version.err, QString());
}

TEST_F(InstalledPackage, SystemdExamplesPassSystemdsVerification) {
  const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
  if (analyze.isEmpty()) GTEST_SKIP() << "systemd-analyze is not installed";
  QProcessEnvironment env = bareEnvironment();
  env.insert(QStringLiteral("MANPATH"), installed(QStringLiteral("share/man")));  // Documentation=man:tarvo-post(1)
  const QString examples = installed(QStringLiteral("share/doc/tarvo-post/examples/"));
  const Ran verify = runProgram(analyze,
                                {QStringLiteral("verify"), examples + QStringLiteral("tarvo-post.service"),
                                 examples + QStringLiteral("tarvo-post.timer")},
                                env);
  EXPECT_EQ(verify.exitCode, 0) << verify.err.toStdString();
  EXPECT_EQ(verify.err + verify.out, QString());
}

}  // namespace
