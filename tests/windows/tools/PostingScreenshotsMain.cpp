// Shows the posting window under a real X server (xvfb-run) and saves it as a PNG.
//   posting_screenshots [--language N] F_ProcessarContabilizacao=docs/posting-window.png [COMPANY]
//   posting_screenshots [--language N] F_ProcessarContabilizacao+calendar=PATH [COMPANY]
// The +calendar target opens the first date editor's drop-down calendar as a user would
// (its drop-down button) and saves the part of the screen holding the window and the popup.
// COMPANY is the session's company (default 5, a plain branch in the demo data, so that
// its owner is preselected); N the handed-over language (1 Portuguese, the default; 2
// Spanish; 3 English). Needs the PG* variables of a database with the demo data.
#include "ApplicationContext.h"
#include "Database.h"
#include "DateEdit.h"
#include "Dialogs.h"
#include "Query.h"
#include "ScreenshotDialogs.h"
#include "TF_ProcessarContabilizacao.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

using namespace tarvo;

namespace {

void setSessionCompany(double code) {
  Query q;
  q.addLine(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
  q.setFloat(QStringLiteral("empresa"), code);
  q.execute();
}

const QString kCalendarSuffix = QStringLiteral("+calendar");

// The top-left date editor of the window: the one a reader meets first.
DateEdit* firstDateEdit(QDialog* window) {
  QList<DateEdit*> editors = window->findChildren<DateEdit*>();
  editors.erase(
      std::remove_if(editors.begin(), editors.end(), [](DateEdit* e) { return !e->isVisible() || !e->isEnabled(); }),
      editors.end());
  if (editors.isEmpty()) return nullptr;
  const auto at = [window](DateEdit* e) { return e->mapTo(window, QPoint(0, 0)); };
  return *std::min_element(editors.begin(), editors.end(), [&](DateEdit* a, DateEdit* b) {
    const QPoint pa = at(a), pb = at(b);
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
}

// Windows whose target ends in +calendar are grabbed from the screen with the first date
// editor's calendar open (the popup is a window of its own, so a widget grab would miss it);
// the others go to the plain screenshot service.
class CalendarScreenshotDialogs : public tools::ScreenshotDialogs {
public:
  CalendarScreenshotDialogs(QMap<QString, QString> outputs, QMap<QString, QString> calendarOutputs)
      : ScreenshotDialogs(std::move(outputs)), calendarOutputs_(std::move(calendarOutputs)) {}

  ModalResult showModal(QDialog* window) override {
    const QString path = calendarOutputs_.value(window->objectName());
    if (path.isEmpty()) return ScreenshotDialogs::showModal(window);
    // Give the window, then the popup, time to be mapped and painted by the X server.
    QTimer::singleShot(500, window, [this, window, path] {
      DateEdit* editor = firstDateEdit(window);
      auto* dropDown = editor ? editor->findChild<QAction*>(QStringLiteral("dropDown")) : nullptr;
      if (!dropDown) {
        calendarProblems_ << QStringLiteral("no date editor in ") + window->objectName();
        window->done(1);
        return;
      }
      dropDown->trigger();
      QTimer::singleShot(500, window, [this, window, editor, path] {
        grabWithCalendar(window, editor->calendar(), path);
        if (editor->calendar()) editor->calendar()->hide();
        window->done(1);
      });
    });
    return modalResultFromCode(window->exec());
  }

  QStringList saved() const { return ScreenshotDialogs::saved() + calendarSaved_; }
  QStringList problems() const { return ScreenshotDialogs::problems() + calendarProblems_; }

private:
  void grabWithCalendar(QDialog* window, QCalendarWidget* calendar, const QString& path) {
    if (!calendar || !calendar->isVisible()) {
      calendarProblems_ << QStringLiteral("the calendar did not open in ") + window->objectName();
      return;
    }
    const QRect area = window->frameGeometry().united(calendar->frameGeometry());
    QScreen* screen = window->screen();
    const QPixmap shot = screen->grabWindow(0, area.x() - screen->geometry().x(), area.y() - screen->geometry().y(),
                                            area.width(), area.height());
    // Only the window and the popup: the bare screen around them stays transparent.
    QImage image(shot.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      for (const QRect& r : {window->frameGeometry(), calendar->frameGeometry()}) {
        const QRect local = r.translated(-area.topLeft());
        painter.drawPixmap(local.topLeft(), shot, local);
      }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (image.save(path, "PNG"))
      calendarSaved_ << path;
    else
      calendarProblems_ << QStringLiteral("cannot write ") + path;
  }

  QMap<QString, QString> calendarOutputs_;
  QStringList calendarSaved_;
  QStringList calendarProblems_;
};

}  // namespace

int main(int argc, char** argv) {
  QMap<QString, QString> outputs;
  QMap<QString, QString> calendarOutputs;
  double company = 5;
  int language = 1;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--language") && i + 1 < argc)
      language = QString::fromLocal8Bit(argv[++i]).toInt();
    else if (arg.contains(QLatin1Char('='))) {
      const QString target = arg.section('=', 0, 0);
      if (target.endsWith(kCalendarSuffix))
        calendarOutputs.insert(target.chopped(kCalendarSuffix.size()), arg.section('=', 1));
      else
        outputs.insert(target, arg.section('=', 1));
    } else {
      company = arg.toDouble();
    }
  }
  try {
    ApplicationContext& context = ApplicationContext::instance();
    if (!tools::adoptDataBaseFromEnvironment(context, "posting_screenshots")) return 1;
    setSessionCompany(company);
    context.setLanguage(language);

    CalendarScreenshotDialogs dialogs(outputs, calendarOutputs);
    Dialogs::install(&dialogs);
    {
      std::unique_ptr<TF_ProcessarContabilizacao> form(CreateForm<TF_ProcessarContabilizacao>());
      Dialogs::current().showModal(form.get());
    }
    Dialogs::install(nullptr);

    for (const QString& p : dialogs.problems()) std::fprintf(stderr, "posting_screenshots: %s\n", qPrintable(p));
    for (const QString& s : dialogs.saved()) std::printf("saved %s\n", qPrintable(s));
    const bool complete =
        dialogs.saved().size() == outputs.size() + calendarOutputs.size() && dialogs.problems().isEmpty();
    ApplicationContext::release();
    return complete ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "posting_screenshots: %s\n", e.what());
    return 1;
  }
}
