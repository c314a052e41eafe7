// The error dialog as a user sees it: placements, texts, and the drawn frame and disc.
#include "WindowChildren.h"
#include "ErrorDialogArt.h"
#include "TF_Erro.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include "QtPrinters.h"
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

TEST(ErrorDialogLayout, WindowIsABorderlessWhiteDialogOfFixedSize) {
  TF_Erro dialog;
  EXPECT_EQ(dialog.objectName(), "F_Erro");
  EXPECT_EQ(dialog.windowTitle(), "Mensagem");
  EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(dialog.size(), QSize(479, 208));
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_FALSE(dialog.testAttribute(Qt::WA_QuitOnClose));
  EXPECT_EQ(dialog.sMensagemTecnica, QString());
  EXPECT_EQ(test::child<QPlainTextEdit>(&dialog, "Memo1")->toPlainText(), QString());
}

// The frame and the disc are drawn when the dialog first shows; shown, it carries both.
TEST(ErrorDialogLayout, ShownDialogCarriesTheFrameAndTheDisc) {
  TF_Erro dialog;
  dialog.show();
  EXPECT_EQ(test::child<QLabel>(&dialog, "Image1")->pixmap().toImage(), ErrorDialogArt::frame().toImage());
  EXPECT_EQ(test::child<QLabel>(&dialog, "Image2")->pixmap().toImage(), ErrorDialogArt::exclamationDisc().toImage());
  dialog.hide();
  dialog.show();  // shown again: the same art, not drawn twice over
  EXPECT_EQ(test::child<QLabel>(&dialog, "Image1")->pixmap().toImage(), ErrorDialogArt::frame().toImage());
}

struct PlacementCase {
  const char* component;
  QRect geometry;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.component; }

class ErrorDialogPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(ErrorDialogPlacement, ComponentSitsWhereTheFormPutsIt) {
  TF_Erro dialog;
  auto* widget = dialog.findChild<QWidget*>(GetParam().component);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->geometry(), GetParam().geometry);
}

INSTANTIATE_TEST_SUITE_P(Components, ErrorDialogPlacement,
                         testing::Values(PlacementCase{"Image1", QRect(0, 0, 479, 208)},
                                         PlacementCase{"SpeedButton1", QRect(270, 169, 100, 25)},
                                         PlacementCase{"Image2", QRect(164, 14, 53, 57)},
                                         PlacementCase{"Memo1", QRect(159, 71, 305, 90)}),
                         [](const auto& info) { return std::string(info.param.component); });

TEST(ErrorDialogLayout, OkButtonIsAFlatBoldNavyHandButtonThatNeverTakesFocus) {
  TF_Erro dialog;
  EXPECT_EQ(test::child<QToolButton>(&dialog, "SpeedButton1")->text(), "&OK");
  EXPECT_TRUE(test::child<QToolButton>(&dialog, "SpeedButton1")->autoRaise());
  EXPECT_EQ(test::child<QToolButton>(&dialog, "SpeedButton1")->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(test::child<QToolButton>(&dialog, "SpeedButton1")->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(test::child<QToolButton>(&dialog, "SpeedButton1")->font().bold());
  EXPECT_EQ(test::child<QToolButton>(&dialog, "SpeedButton1")->font().pointSize(), 8);
  EXPECT_EQ(test::child<QToolButton>(&dialog, "SpeedButton1")->palette().color(QPalette::ButtonText),
            QColor(0, 0, 128));
}

TEST(ErrorDialogLayout, MemoIsReadOnlyWrappedNavyWithoutFrameOrScrollBars) {
  TF_Erro dialog;
  QPlainTextEdit* memo = test::child<QPlainTextEdit>(&dialog, "Memo1");
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(0, 0, 128));
  EXPECT_EQ(memo->font().pointSize(), 8);
  EXPECT_EQ(memo->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_NE(memo->focusPolicy(), Qt::NoFocus);
}

TEST(ErrorDialogLayout, PopupMenuOffersCopyAndCloseOnEnter) {
  TF_Erro dialog;
  const QList<QAction*> items = test::child<QMenu>(&dialog, "PopupMenu1")->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0], test::child<QAction>(&dialog, "Copiarinformaestcnicas1"));
  EXPECT_EQ(items[0]->text(), QStringLiteral("Copiar informações técnicas"));
  EXPECT_EQ(items[1], test::child<QAction>(&dialog, "Fechar1"));
  EXPECT_EQ(items[1]->text(), "Fechar");
  EXPECT_EQ(items[1]->shortcut().toString(QKeySequence::NativeText), "Enter");
  EXPECT_TRUE(items[1]->shortcuts().contains(QKeySequence(Qt::Key_Return)));
}

struct LineBreakCase {
  const char* name;
  const char* in;
  const char* out;
};

void PrintTo(const LineBreakCase& c, std::ostream* os) { *os << c.name; }

class ErrorDialogLineBreaks : public testing::TestWithParam<LineBreakCase> {};

TEST_P(ErrorDialogLineBreaks, NormaliseToCrLf) {
  EXPECT_EQ(TF_Erro::normaliseLineBreaks(GetParam().in), QString(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(Texts, ErrorDialogLineBreaks,
                         testing::Values(LineBreakCase{"lf", "a\nb", "a\r\nb"},
                                         LineBreakCase{"crlf_kept", "a\r\nb", "a\r\nb"},
                                         LineBreakCase{"lone_cr", "a\rb", "a\r\nb"},
                                         LineBreakCase{"mixed", "a\r\n\nb\rc", "a\r\n\r\nb\r\nc"},
                                         LineBreakCase{"trailing", "a\n", "a\r\n"}, LineBreakCase{"none", "abc", "abc"},
                                         LineBreakCase{"empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PixelCase {
  const char* name;
  QPoint at;
  QColor colour;
};

void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class ErrorDialogFrameArt : public testing::TestWithParam<PixelCase> {};

TEST_P(ErrorDialogFrameArt, HasTheGivenColours) {
  const QImage frame = ErrorDialogArt::frame().toImage();
  ASSERT_EQ(frame.size(), QSize(479, 209));
  EXPECT_EQ(QColor(frame.pixel(GetParam().at)), GetParam().colour)
      << "at " << GetParam().at.x() << "," << GetParam().at.y();
}

INSTANTIATE_TEST_SUITE_P(Pixels, ErrorDialogFrameArt,
                         testing::Values(PixelCase{"top_edge", {200, 0}, QColor(147, 201, 255)},
                                         PixelCase{"top_edge_inner_row", {200, 3}, QColor(147, 201, 255)},
                                         PixelCase{"left_edge", {0, 100}, QColor(147, 201, 255)},
                                         PixelCase{"left_edge_inner_column", {3, 100}, QColor(147, 201, 255)},
                                         PixelCase{"right_edge", {478, 100}, QColor(0, 49, 98)},
                                         PixelCase{"right_edge_inner_column", {475, 100}, QColor(0, 49, 98)},
                                         PixelCase{"bottom_edge", {300, 208}, QColor(0, 49, 98)},
                                         PixelCase{"bottom_edge_inner_row", {300, 205}, QColor(0, 49, 98)},
                                         PixelCase{"band_left", {4, 150}, QColor(0, 128, 255)},
                                         PixelCase{"band_right", {151, 150}, QColor(0, 128, 255)},
                                         PixelCase{"white_right_of_band", {152, 150}, QColor(Qt::white)},
                                         PixelCase{"white_body", {400, 100}, QColor(Qt::white)}),
                         [](const auto& info) { return std::string(info.param.name); });

// "TARVO" in white near the top of the band: white pixels there, none low in the band.
TEST(ErrorDialogFrameArt, BandCarriesWhiteLettersNearItsTop) {
  const QImage frame = ErrorDialogArt::frame().toImage();
  auto whiteIn = [&](QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (QColor(frame.pixel(x, y)) == QColor(Qt::white)) ++count;
    return count;
  };
  EXPECT_GT(whiteIn(QRect(4, 4, 148, 50)), 100);
  EXPECT_EQ(whiteIn(QRect(4, 80, 148, 120)), 0);
}

TEST(ErrorDialogDiscArt, NavyDiscWithWhiteExclamationOnTransparency) {
  const QImage disc = ErrorDialogArt::exclamationDisc().toImage();
  ASSERT_EQ(disc.size(), QSize(48, 49));
  EXPECT_EQ(qAlpha(disc.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(disc.pixel(47, 48)), 0);
  EXPECT_EQ(QColor(disc.pixel(8, 24)), QColor(0, 0, 128));   // the disc left of the mark
  EXPECT_EQ(QColor(disc.pixel(24, 20)), QColor(Qt::white));  // the bar
  EXPECT_EQ(QColor(disc.pixel(24, 33)), QColor(0, 0, 128));  // the gap
  EXPECT_EQ(QColor(disc.pixel(24, 38)), QColor(Qt::white));  // the dot
}

}  // namespace

namespace {

// The popup opens without a nested loop of its own, so nothing waits on it.
TEST(ErrorDialogLayout, RightClickInTheMemoOpensItsPopupMenu) {
  TF_Erro dialog;
  dialog.show();
  emit test::child<QPlainTextEdit>(&dialog, "Memo1")->customContextMenuRequested(QPoint(10, 10));
  EXPECT_TRUE(test::child<QMenu>(&dialog, "PopupMenu1")->isVisible());
  test::child<QMenu>(&dialog, "PopupMenu1")->hide();
  dialog.hide();
}

// A right click's menu opens at the pointer as the window system reports it, even where that
// is not what the dialog's own coordinates map the click to (a window manager moved the
// frameless dialog without telling it).
TEST(ErrorDialogLayout, TheMenuOpensWhereThePointerIs) {
  TF_Erro dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QWidget* viewport = test::child<QPlainTextEdit>(&dialog, "Memo1")->viewport();
  const QPoint local(10, 10);
  const QPoint pointer = viewport->mapToGlobal(local) + QPoint(37, 23);
  QContextMenuEvent click(QContextMenuEvent::Mouse, local, pointer);
  QApplication::sendEvent(viewport, &click);
  QMenu* menu = test::child<QMenu>(&dialog, "PopupMenu1");
  ASSERT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->geometry().topLeft(), pointer);
  menu->hide();
  // From the keyboard the menu opens at the memo's point the request names.
  emit test::child<QPlainTextEdit>(&dialog, "Memo1")->customContextMenuRequested(local);
  ASSERT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->geometry().topLeft(), viewport->mapToGlobal(local));
  menu->hide();
  dialog.hide();
}

}  // namespace
