#include "WindowChildren.h"
#include "TF_Single_Form5.h"
#include "TF_Global_Form5.h"
#include "TF_PesquisaGlobal.h"
#include "TF_PesquisaGlobal2.h"
#include "TF_PesquisaGlobal5Report.h"
#include "DBGrid.h"
#include "DateEdit.h"
#include "Dialogs.h"
#include "WindowStyle.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tarvo;

namespace {

// Counts the Enter keys that actually reach a control (after the window's key preview).
class EnterRecorder : public QObject {
public:
  explicit EnterRecorder(QWidget* w) { w->installEventFilter(this); }
  int enters = 0;

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const int k = static_cast<QKeyEvent*>(e)->key();
      if (k == Qt::Key_Return || k == Qt::Key_Enter) ++enters;
    }
    return false;
  }
};

// A control that claims Esc for itself, as editors with completers or pop-ups do.
class EscClaimingEdit : public QLineEdit {
public:
  using QLineEdit::QLineEdit;
  int escapes = 0;

protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
      e->accept();
      return true;
    }
    return QLineEdit::event(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) {
      ++escapes;
      e->accept();
      return;
    }
    QLineEdit::keyPressEvent(e);
  }
};

// A working window with one control of each kind the Enter rules tell apart, and a
// redefined B_SairClick that calls the base first.
class SampleForm : public TF_Single_Form5 {
public:
  SampleForm() {
    setWindowTitle(QStringLiteral("Amostra"));
    resize(600, 400);
    edit = add(new QLineEdit(this), "edit");
    combo = add(new QComboBox(this), "combo");
    combo->addItems({QStringLiteral("um"), QStringLiteral("dois")});
    grid = add(new DBGrid(this), "grid");
    model.setRowCount(2);
    model.setColumnCount(3);
    grid->setModel(&model);
    otherGrid = add(new QTableView(this), "otherGrid");
    otherGrid->setModel(&model);
    memo = add(new QPlainTextEdit(this), "memo");
    greedy = add(new EscClaimingEdit(this), "greedy");
    last = add(new QLineEdit(this), "last");
    for (QWidget* w : controls()) recorders[w] = std::make_unique<EnterRecorder>(w);
  }
  std::vector<QWidget*> controls() const { return {edit, combo, grid, otherGrid, memo, greedy, last}; }

  QLineEdit* edit;
  QComboBox* combo;
  DBGrid* grid;
  QTableView* otherGrid;
  QPlainTextEdit* memo;
  EscClaimingEdit* greedy;
  QLineEdit* last;
  QStandardItemModel model;
  std::map<QWidget*, std::unique_ptr<EnterRecorder>> recorders;
  int sairClicks = 0;
  std::vector<std::string> createSteps;

protected:
  void B_SairClick() override {
    TF_Single_Form5::B_SairClick();
    ++sairClicks;
  }
  void FormCreate() override {
    TF_Single_Form5::FormCreate();
    createSteps.push_back("derived");
  }

private:
  template <typename W>
  W* add(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(10, 40 + 55 * count_++, 400, 50);
    if (last_) QWidget::setTabOrder(last_, w);
    last_ = w;
    return w;
  }
  QWidget* last_ = nullptr;
  int count_ = 0;
};

class BaseFormsTest : public ::testing::Test {
protected:
  void SetUp() override {
    form = CreateForm<SampleForm>();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  void focus(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), w);
  }
  void press(int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); }
  std::unique_ptr<SampleForm> form;
};

TEST(BaseFormTemplates, GlobalFormIsAFixedWindowWithAWhiteStrip) {
  TF_Global_Form5 f;
  f.show();
  EXPECT_EQ(f.windowTitle(), QStringLiteral("<Inserir um Título>"));
  EXPECT_EQ(f.size(), QSize(398, 210));
  EXPECT_EQ(f.minimumSize(), f.maximumSize());  // not sizeable
  EXPECT_EQ(test::child<QFrame>(&f, "Panel_ToolBar")->geometry(), QRect(0, 0, 398, 37));
  EXPECT_EQ(test::child<QFrame>(&f, "Panel_ToolBar")->palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(test::child<QToolBar>(&f, "ToolBar1")->geometry().top(), 5);
  EXPECT_EQ(test::child<QToolBar>(&f, "ToolBar1")->height(), 30);
  EXPECT_EQ(test::child<QFrame>(&f, "Bevel_Panel")->geometry().bottom(), 36);
  EXPECT_EQ(f.palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(f.font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(f.font().pointSize(), 8);
}

TEST(BaseFormTemplates, SingleFormHasSairAtTheLeftOfTheToolBar) {
  std::unique_ptr<TF_Single_Form5> f(CreateForm<TF_Single_Form5>());
  f->show();
  EXPECT_EQ(test::child<QToolButton>(f, "B_Sair")->text(), QStringLiteral("&Sair"));
  EXPECT_EQ(test::child<QToolButton>(f, "B_Sair")->toolTip(), QStringLiteral("Fechar a tela"));
  EXPECT_EQ(test::child<QToolButton>(f, "B_Sair")->size(), QSize(65, 26));
  EXPECT_EQ(test::child<QFrame>(f, "Panel_Separator_1")->geometry(),
            QRect(0, test::child<QToolButton>(f, "B_Sair")->y(), 1, 26));
  EXPECT_EQ(test::child<QToolButton>(f, "B_Sair")->x(), 1);
  EXPECT_TRUE(test::child<QToolButton>(f, "B_Sair")->font().bold());
  EXPECT_EQ(test::child<QToolButton>(f, "B_Sair")->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
  EXPECT_EQ(test::child<QAction>(f, "Sair1")->shortcut(), QKeySequence(Qt::Key_Escape));
  EXPECT_EQ(test::child<QMenu>(f, "PopupMenu3")->actions(), QList<QAction*>{test::child<QAction>(f, "Sair1")});
  EXPECT_EQ(test::child<QAction>(f, "Sair1")->text(), QStringLiteral("&Sair"));
  // Sizeable, no maximise button, black text.
  EXPECT_LT(f->minimumWidth(), f->maximumWidth());
  EXPECT_FALSE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(f->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(f->palette().color(QPalette::WindowText), QColor(Qt::black));
  // The strip follows the window's width.
  f->resize(500, 300);
  EXPECT_EQ(test::child<QFrame>(f, "Panel_ToolBar")->width(), 500);
  EXPECT_EQ(test::child<QToolBar>(f, "ToolBar1")->width(), 500);
}

// Two windows built alike draw with palettes and icons that are the same objects, so Qt's
// pixmap cache, keyed by them, finds the first window's pixmaps for the second; colours and
// the colour group the style reads stay the ones asked for.
TEST(BaseFormTemplates, WindowsBuiltAlikeShareTheirPalettesAndIcons) {
  TF_Single_Form5 first;
  TF_Single_Form5 second;
  ASSERT_NE(first.palette().cacheKey(), second.palette().cacheKey()) << "each setPalette() makes a new key";
  const QPalette a = WindowStyle::sharedPalette(first.palette());
  const QPalette b = WindowStyle::sharedPalette(second.palette());
  EXPECT_EQ(a.cacheKey(), b.cacheKey());
  EXPECT_EQ(a, first.palette());
  EXPECT_EQ(a.color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));
  QPalette disabled = first.palette();
  disabled.setCurrentColorGroup(QPalette::Disabled);
  const QPalette c = WindowStyle::sharedPalette(disabled);
  EXPECT_EQ(c.cacheKey(), a.cacheKey());
  EXPECT_EQ(c.currentColorGroup(), QPalette::Disabled);
  QPalette navy = first.palette();
  navy.setColor(QPalette::WindowText, WindowStyle::navy());
  EXPECT_NE(WindowStyle::sharedPalette(navy).cacheKey(), a.cacheKey());
  EXPECT_EQ(WindowStyle::sharedPalette(navy).color(QPalette::WindowText), WindowStyle::navy());

  DateEdit one(&first);
  DateEdit other(&second);
  const auto arrow = [](const DateEdit& e) {
    return e.findChild<QAction*>(QStringLiteral("dropDown"))->icon().pixmap(QSize(12, 12)).cacheKey();
  };
  EXPECT_EQ(arrow(one), arrow(other));
}

TEST(BaseFormTemplates, CreationProcessesPendingEventsBeforeTheDerivedHandler) {
  bool pendingRan = false;
  // Bound to a local context: should creation not run it, it must not outlive the test.
  QObject pendingContext;
  QTimer::singleShot(0, &pendingContext, [&] { pendingRan = true; });
  bool pendingSeenByDerived = false;
  struct Probe : SampleForm {
    explicit Probe(bool* ran, bool* seen) : ran_(ran), seen_(seen) {}
    void FormCreate() override {
      SampleForm::FormCreate();
      *seen_ = *ran_;
    }
    bool* ran_;
    bool* seen_;
  };
  std::unique_ptr<Probe> f(CreateForm<Probe>(&pendingRan, &pendingSeenByDerived));
  EXPECT_TRUE(pendingSeenByDerived);
  EXPECT_EQ(f->createSteps, std::vector<std::string>{"derived"});
}

struct EnterCase {
  const char* from;
  const char* expectFocus;
  bool controlGetsEnter;
};

TEST_F(BaseFormsTest, EnterMovesToTheNextControlOrIsLeftToTheControl) {
  const std::vector<EnterCase> cases = {
      {"edit", "combo", false},     {"combo", "grid", false},
      {"otherGrid", "memo", false},                           // only the plain data grid is special
      {"memo", "memo", true},       {"last", "edit", false},  // wraps to the first control
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    auto* from = form->findChild<QWidget*>(QString::fromLatin1(c.from));
    ASSERT_NE(from, nullptr);
    focus(from);
    const int before = form->recorders[from]->enters;
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.expectFocus));
    EXPECT_EQ(form->recorders[from]->enters - before, c.controlGetsEnter ? 1 : 0);
  }
}

TEST_F(BaseFormsTest, EnterInAMemoInsertsALineBreak) {
  focus(form->memo);
  QTest::keyClicks(form->memo, QStringLiteral("linha"));
  press(Qt::Key_Return);
  QTest::keyClicks(form->memo, QStringLiteral("outra"));
  EXPECT_EQ(form->memo->toPlainText(), QStringLiteral("linha\noutra"));
}

TEST_F(BaseFormsTest, EnterInADataGridSelectsTheNextColumnWrappingAndTheGridGetsIt) {
  focus(form->grid);
  form->grid->setCurrentIndex(form->model.index(1, 0));
  const std::vector<int> expectedColumns = {1, 2, 0, 1};
  for (int expected : expectedColumns) {
    const int before = form->recorders[form->grid]->enters;
    press(Qt::Key_Enter);
    EXPECT_EQ(form->grid->selectedIndex(), expected);
    EXPECT_EQ(form->grid->currentIndex().row(), 1);
    EXPECT_EQ(form->recorders[form->grid]->enters - before, 1);
    EXPECT_EQ(QApplication::focusWidget(), form->grid);
  }
}

TEST_F(BaseFormsTest, OtherKeysReachTheFocusedControl) {
  focus(form->edit);
  QTest::keyClicks(form->edit, QStringLiteral("abc"));
  press(Qt::Key_Backspace);
  EXPECT_EQ(form->edit->text(), QStringLiteral("ab"));
  focus(form->combo);
  press(Qt::Key_Down);
  EXPECT_EQ(form->combo->currentIndex(), 1);
  EXPECT_EQ(QApplication::focusWidget(), form->combo);
  EXPECT_TRUE(form->isVisible());
}

TEST_F(BaseFormsTest, EscFromAnyControlClosesThroughTheRedefinedSairClick) {
  for (const char* name : {"edit", "combo", "grid", "memo", "greedy"}) {
    SCOPED_TRACE(name);
    form->sairClicks = 0;
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    focus(form->findChild<QWidget*>(QString::fromLatin1(name)));
    press(Qt::Key_Escape);
    EXPECT_EQ(form->sairClicks, 1);
    EXPECT_FALSE(form->isVisible());
  }
  EXPECT_EQ(form->greedy->escapes, 0);
}

TEST_F(BaseFormsTest, EscInAnOpenDropDownClosesOnlyTheDropDown) {
  focus(form->combo);
  form->combo->showPopup();
  ASSERT_TRUE(form->combo->view()->isVisible());
  QTest::keyClick(form->combo->view(), Qt::Key_Escape);
  EXPECT_FALSE(form->combo->view()->isVisible());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->sairClicks, 0);
}

TEST_F(BaseFormsTest, SairButtonAndMenuItemTakeTheSameRoad) {
  test::child<QToolButton>(form, "B_Sair")->click();
  EXPECT_EQ(form->sairClicks, 1);
  EXPECT_FALSE(form->isVisible());
  form->show();
  test::child<QAction>(form, "Sair1")->trigger();
  EXPECT_EQ(form->sairClicks, 2);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(BaseFormsTest, EscEndsAModalShowingWithCancel) {
  form->hide();
  bool escSent = false;
  QTimer::singleShot(0, form.get(), [&] {
    QApplication::setActiveWindow(form.get());
    form->edit->setFocus();
    QTest::keyClick(form->edit, Qt::Key_Escape);
    escSent = true;
  });
  // Should Esc fail, this ends the modal loop with a result no button gives.
  QTimer::singleShot(5000, form.get(), [&] { form->done(99); });
  const ModalResult result = Dialogs::current().showModal(form.get());
  EXPECT_TRUE(escSent);
  EXPECT_EQ(result, ModalResult::Cancel);
  EXPECT_EQ(form->sairClicks, 1);
}

// The search dialogs' buttons draw the style's own icons, read when first drawn.
struct StyleIconCase {
  const char* dialog;
  const char* button;
  QStyle::StandardPixmap icon;
};

class SearchDialogIcons : public testing::TestWithParam<StyleIconCase> {};

TEST_P(SearchDialogIcons, ButtonDrawsTheStylesIcon) {
  std::unique_ptr<QDialog> dialog;
  const std::string kind = GetParam().dialog;
  if (kind == "Report")
    dialog = std::make_unique<TF_PesquisaGlobal5Report>();
  else if (kind == "Pesquisa2")
    dialog = std::make_unique<TF_PesquisaGlobal2>();
  else
    dialog = std::make_unique<TF_PesquisaGlobal>();
  auto* button = dialog->findChild<QToolButton*>(QString::fromLatin1(GetParam().button));
  ASSERT_NE(button, nullptr);
  ASSERT_FALSE(button->icon().isNull());
  const QIcon expected = QApplication::style()->standardIcon(GetParam().icon);
  EXPECT_EQ(button->icon().availableSizes(), expected.availableSizes());
  EXPECT_EQ(button->icon().pixmap(QSize(16, 16)).toImage(), expected.pixmap(QSize(16, 16)).toImage());
  EXPECT_EQ(button->icon().pixmap(QSize(32, 32)).toImage(), expected.pixmap(QSize(32, 32)).toImage());
}

INSTANTIATE_TEST_SUITE_P(Buttons, SearchDialogIcons,
                         testing::Values(StyleIconCase{"Pesquisa2", "B_Pesquisa", QStyle::SP_FileDialogContentsView},
                                         StyleIconCase{"Pesquisa", "B_Pesquisa", QStyle::SP_FileDialogContentsView},
                                         StyleIconCase{"Report", "b_SelecionarTodos", QStyle::SP_DialogYesButton},
                                         StyleIconCase{"Report", "b_DesmarcarTodos", QStyle::SP_DialogNoButton},
                                         StyleIconCase{"Report", "b_InverterSelecao", QStyle::SP_BrowserReload}),
                         [](const auto& info) { return std::string(info.param.dialog) + "_" + info.param.button; });

}  // namespace
