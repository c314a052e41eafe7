#include "PdfTools.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tarvo::test {

namespace {

QString run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString info(const QString& pdf, const QString& key) {
  const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(key), QRegularExpression::MultilineOption);
  const auto m = line.match(run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf}));
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

}  // namespace

QString pdfInfo(const QString& pdf, const QString& key) { return info(pdf, key); }

int pdfPageCount(const QString& pdf) { return info(pdf, QStringLiteral("Pages")).toInt(); }

QSizeF pdfPageSizePoints(const QString& pdf) {
  const auto m =
      QRegularExpression(QStringLiteral("([0-9.]+) x ([0-9.]+) pts")).match(info(pdf, QStringLiteral("Page size")));
  return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QString pdfText(const QString& pdf, int firstPage, int lastPage) {
  QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
  if (firstPage > 0) args << QStringLiteral("-f") << QString::number(firstPage);
  if (lastPage > 0) args << QStringLiteral("-l") << QString::number(lastPage);
  args << pdf << QStringLiteral("-");
  return run(QStringLiteral("pdftotext"), args);
}

QList<PdfWord> pdfWords(const QString& pdf) {
  const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                         QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
  static const QRegularExpression tag(QStringLiteral(
      "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
  QList<PdfWord> words;
  int page = 0;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith(QLatin1String("<page"))) {
      ++page;
      continue;
    }
    QString text = m.captured(5);
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    words.push_back({page, text,
                     QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
  }
  return words;
}

QList<PdfFont> pdfFonts(const QString& pdf) {
  // Fixed columns, as wide as the dashes under the captions.
  const QStringList lines = run(QStringLiteral("pdffonts"), {pdf}).split(u'\n');
  QList<PdfFont> fonts;
  if (lines.size() < 2) return fonts;
  QList<std::pair<int, int>> columns;  // start, length
  static const QRegularExpression dashes(QStringLiteral("-+"));
  for (auto it = dashes.globalMatch(lines[1]); it.hasNext();) {
    const auto m = it.next();
    columns.push_back({int(m.capturedStart()), int(m.capturedLength())});
  }
  if (columns.size() < 6) {
    ADD_FAILURE() << "pdffonts' columns not understood: " << lines[1].toStdString();
    return fonts;
  }
  const auto cell = [&](const QString& line, int c) {
    return line.mid(columns[c].first, columns[c].second).trimmed();
  };
  for (qsizetype i = 2; i < lines.size(); ++i) {
    if (lines[i].trimmed().isEmpty()) continue;
    QString name = cell(lines[i], 0);
    if (name.size() > 7 && name[6] == u'+') name = name.mid(7);
    fonts.push_back({name, cell(lines[i], 1), cell(lines[i], 3) == u"yes", cell(lines[i], 4) == u"yes",
                     cell(lines[i], 5) == u"yes"});
  }
  return fonts;
}

QString pdfToPng(const QString& pdf, int page, const QString& pngBase, int dpi) {
  run(QStringLiteral("pdftoppm"),
      {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
       QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf, pngBase});
  const QString png = pngBase + QStringLiteral(".png");
  return QFileInfo::exists(png) ? png : QString();
}

}  // namespace tarvo::test
