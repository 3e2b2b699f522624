// Forms: client area, window frame hints, position, fonts, focus and tab
// order, and the controls' placement.
#include <gtest/gtest.h>

#include <QFontInfo>

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "QtControlImpl.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TOpenDialog.h"
#include "TPanel.h"
#include "TTimer.h"
#include "ToolkitTesting.h"

namespace {

// The form's outer widget, which includes the menu bar. The client area is a separate widget
// inside it, reached through Container().
QWidget* Window(TForm* form) { return form->Impl()->widget; }

// Builds three top menus with one item each and sets them as the form's menu. The bar's action
// count in the layout test depends on the number of captions here.
TMainMenu* AddMenu(TForm* form) {
  auto* menu = new TMainMenu(form);
  for (const char* caption : {"Form", "Config.", "Help"}) {
    auto* top = new TMenuItem();
    top->SetCaption(caption);
    auto* item = new TMenuItem();
    item->SetCaption("Item");
    top->Add(item);
    menu->Add(top);
  }
  form->SetMenu(menu);
  return menu;
}

// With no menu the window and its client area have the same size, and that size is already in
// place before the form is shown.
TEST(FormLayout, TheClientAreaHasTheDesignSize) {
  TForm form;
  form.SetClientSize(241, 265);
  EXPECT_EQ(Window(&form)->size(), QSize(241, 265));
  EXPECT_EQ(form.Impl()->Container()->geometry(), QRect(0, 0, 241, 265));
  EXPECT_EQ(form.ClientWidth(), 241);
  EXPECT_EQ(form.ClientHeight(), 265);
}

TEST(FormLayout, AMenuBarSitsAboveTheClientAreaAndTheWindowGrowsByIt) {
  TForm form;
  form.SetClientSize(241, 265);
  // The menu comes after the client size was set, so the window has to grow for the client area to
  // keep its 265 pixels.
  AddMenu(&form);
  form.Show();
  auto* bar = Window(&form)->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  // The bar's height depends on style and font, so it is read and not fixed. With a bar of 22, the
  // client area would start at y = 22 and the window would be 287 high.
  const int barHeight = bar->height();
  // A bar without a real height would let the checks below pass without showing any shift.
  EXPECT_GT(barHeight, 10);
  EXPECT_EQ(bar->geometry(), QRect(0, 0, 241, barHeight));
  EXPECT_EQ(form.Impl()->Container()->geometry(), QRect(0, barHeight, 241, 265));
  EXPECT_EQ(Window(&form)->size(), QSize(241, 265 + barHeight));
  EXPECT_EQ(bar->actions().size(), 3);
}

// The menu is there to show that its bar does not shift the controls: positions count from the
// client area. Inside a panel they count from the panel, so the check box at (48, 24) in a panel
// at (8, 8) stands at (56, 32) on the form.
TEST(FormLayout, ControlsStandAtTheirDesignPixelsInTheirParent) {
  TForm form;
  form.SetClientSize(338, 138);
  AddMenu(&form);
  auto* button = new TButton(&form);
  button->SetBounds(48, 16, 153, 25);
  auto* panel = new TPanel(&form);
  panel->SetBounds(8, 8, 153, 129);
  auto* inPanel = new TCheckBox(panel);
  inPanel->SetBounds(48, 24, 60, 17);
  EXPECT_EQ(button->Impl()->widget->geometry(), QRect(48, 16, 153, 25));
  EXPECT_EQ(button->Impl()->widget->parentWidget(), form.Impl()->Container());
  EXPECT_EQ(inPanel->Impl()->widget->geometry(), QRect(48, 24, 60, 17));
  EXPECT_EQ(inPanel->Impl()->widget->parentWidget(), panel->Impl()->widget);
  EXPECT_EQ(button->Left(), 48);
  EXPECT_EQ(button->Top(), 16);
  EXPECT_EQ(button->Width(), 153);
  EXPECT_EQ(button->Height(), 25);
  EXPECT_EQ(inPanel->OwnerForm(), &form);
  EXPECT_EQ(inPanel->Parent(), panel);
}

// Where the platform reports a high logical dpi instead of scaling by
// itself (run by the high-density test entry with such a screen), design
// pixels grow by dpi / 96.
TEST(HighDensity, DesignPixelsAndFontsGrowWithTheScreensDpi) {
  // The factor between design and screen pixels: a screen of 120 dpi gives 120 / 96 = 1.25.
  const double ratio = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0;
  if (ratio < 1.2) GTEST_SKIP() << "an ordinary screen: nothing to scale";
  TForm form;
  form.SetClientSize(241, 265);
  auto* button = new TButton(&form);
  button->SetBounds(48, 16, 153, 25);
  button->SetFont(TFont{"System", -13, false, clWindowText});
  // Each number is rounded to the nearest pixel by itself. At 1.25 a width of 153 becomes 191.25,
  // so 191, and a font of 13 becomes 16.25, so 16.
  auto scaled = [ratio](int v) { return static_cast<int>(std::lround(v * ratio)); };
  EXPECT_EQ(Window(&form)->size(), QSize(scaled(241), scaled(265)));
  EXPECT_EQ(button->Impl()->widget->geometry(),
            QRect(scaled(48), scaled(16), scaled(153), scaled(25)));
  EXPECT_EQ(button->Impl()->widget->font().pixelSize(), scaled(13));
  // The program still reads its design numbers back.
  EXPECT_EQ(button->Width(), 153);
  EXPECT_EQ(form.ClientWidth(), 241);
}

// A border style and a set of icons, with the title bar boxes expected from the two together.
struct FrameCase {
  const char* name;
  TFormBorderStyle border;
  TBorderIcons icons;
  bool close, minimize, maximize;
};

class FormFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FormFrame, AsksTheWindowManagerForTheBoxesOfItsIcons) {
  const FrameCase& c = GetParam();
  TForm form;
  form.SetBorderStyle(c.border);
  form.SetBorderIcons(c.icons);
  const Qt::WindowFlags flags = Window(&form)->windowFlags();
  // With this hint Qt leaves out its default window decorations, so a box whose flag is missing is
  // really not asked for.
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), c.close);
  EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimize);
  EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.maximize);
}

// The icons are bits joined with |, and 0 means none. The border has the last word: DialogFrame
// asks for biMinimize but gets no minimize box, and the maximize box comes only with the sizeable
// border.
INSTANTIATE_TEST_SUITE_P(
    Frames, FormFrame,
    ::testing::Values(
        // The main window: a minimize box only, so no close box.
        FrameCase{"MinimizeOnly", TFormBorderStyle::bsSingle, biMinimize, false, true, false},
        // The dialogs: no icons at all.
        FrameCase{"NoIcons", TFormBorderStyle::bsSingle, 0, false, false, false},
        FrameCase{"SystemMenu", TFormBorderStyle::bsSingle, biSystemMenu, true, false, false},
        // A fixed frame has no maximize box, whatever the icons say.
        FrameCase{"FixedAll", TFormBorderStyle::bsSingle, biSystemMenu | biMinimize | biMaximize,
                  true, true, false},
        FrameCase{"SizeableAll", TFormBorderStyle::bsSizeable,
                  biSystemMenu | biMinimize | biMaximize, true, true, true},
        FrameCase{"DialogFrame", TFormBorderStyle::bsDialog, biSystemMenu | biMinimize, true, false,
                  false}),
    [](const auto& each) { return std::string(each.param.name); });

// Equal minimum and maximum sizes are what keeps the window from being resized. The size is set
// after the border here, so SetClientSize has to move both limits along. The parameterised tests
// above register as Frames/FormFrame, so this plain test does not share a suite with them.
TEST(FormFrame, AFixedBorderFixesTheSize) {
  TForm form;
  form.SetBorderStyle(TFormBorderStyle::bsSingle);
  form.SetClientSize(170, 145);
  EXPECT_EQ(Window(&form)->minimumSize(), QSize(170, 145));
  EXPECT_EQ(Window(&form)->maximumSize(), QSize(170, 145));
}

TEST(FormPosition, DesignedOpensAtTheDesignPositionCentredInTheMiddle) {
  TForm designed;
  designed.SetClientSize(241, 265);
  designed.SetDesignPosition(201, 108);
  designed.SetPosition(TPosition::poDesigned);
  designed.Show();
  EXPECT_EQ(Window(&designed)->pos(), QPoint(201, 108));

  TForm centred;
  centred.SetClientSize(170, 145);
  centred.SetPosition(TPosition::poScreenCenter);
  centred.Show();
  // The available area leaves out space the desktop reserves, such as panels, so the middle may
  // differ from that of the whole screen.
  const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
  const QRect frame = Window(&centred)->frameGeometry();
  // QRect::center() rounds to whole pixels: a frame 170 wide starting at 0 has its centre at 84,
  // not 85. One pixel of difference is therefore allowed.
  EXPECT_LE(std::abs(frame.center().x() - middle.x()), 1);
  EXPECT_LE(std::abs(frame.center().y() - middle.y()), 1)
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
      << " middle " << middle.x() << "," << middle.y() << " frame "
      << Window(&centred)->frameGeometry().y();
}

// A font as a layout names it, with the family and pixel size the label's widget should end up
// with.
struct FontCase {
  const char* name;
  TFont font;
  const char* family;  // drawn from the font packages the program depends on
  int pixels;
};

class FormFont : public ::testing::TestWithParam<FontCase> {};

TEST_P(FormFont, MapsTheLayoutsFontsToInstalledFamilies) {
  const FontCase& c = GetParam();
  TForm form;
  auto* label = new TLabel(&form);
  label->SetFont(c.font);
  // QFont gives back the family that was asked for, even where it is missing. QFontInfo names the
  // one that was matched, so both are compared.
  const QFont f = label->Impl()->widget->font();
  EXPECT_EQ(f.family().toStdString(), c.family);
  EXPECT_EQ(QFontInfo(f).family().toStdString(), c.family)
      << "the family is installed, not a stand-in";
  EXPECT_EQ(f.pixelSize(), c.pixels);
  EXPECT_EQ(f.bold(), c.font.Bold);
}

// The height gives the pixel size whatever its sign: -13 becomes 13, and Arial's positive 11 stays
// 11.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FormFont,
    ::testing::Values(
        FontCase{"System", TFont{"System", -13, false, clWindowText}, "Liberation Sans Narrow", 13},
        FontCase{"SansSerifBold", TFont{"MS Sans Serif", -11, true, clBlack}, "Liberation Sans",
                 11},
        FontCase{"Arial", TFont{"Arial", 11, true, clWindowText}, "Liberation Sans", 11}),
    [](const auto& each) { return std::string(each.param.name); });

// The button never gets a font itself, so both the value it reports and the font on its widget
// must come from the form.
TEST(FormFont, ControlsWithoutAFontOfTheirOwnUseTheFormsFont) {
  TForm form;
  form.SetFont(TFont{"System", -13, false, clWindowText});
  auto* button = new TButton(&form);
  EXPECT_EQ(button->Font().Height, -13);
  EXPECT_EQ(button->Impl()->widget->font().pixelSize(), 13);
}

TEST(FormColour, PaintsTheClientArea) {
  TForm form;
  form.SetClientSize(50, 40);
  form.SetColor(clGreen);
  form.Show();
  const QImage image = form.Impl()->Container()->grab().toImage();
  // The sample is the middle of the 50 by 40 area. clGreen is the half-bright green, 0x80, not the
  // full 0xFF.
  EXPECT_EQ(image.pixelColor(25, 20), QColor(0, 0x80, 0));
  EXPECT_EQ(form.Color(), clGreen);
}

// Three buttons whose tab order differs from their creation order, a label
// between them.
struct TabFixture : ::testing::Test {
  TabFixture() {
    form.SetClientSize(200, 120);
    // The loop value is the tab order, while the loop itself sets the order of creation. It also
    // sets the place: button 2 is made first but stands lowest, at y = 8 + 60 = 68.
    for (int order : {2, 0, 1}) {
      auto* b = new TButton(&form);
      b->SetBounds(8, 8 + 30 * order, 80, 25);
      b->SetTabOrder(order);
      b->SetCaption(std::to_string(order));
      byOrder[order] = b;
      // The form owns the label, so no pointer is kept. It stands among the form's children to
      // show that the tab order passes over it.
      new TLabel(&form);
    }
  }
  TForm form;
  // Indexed by tab order, not by creation. The form owns the buttons and deletes them when the
  // fixture goes.
  TButton* byOrder[3] = {};
};

// The fixture leaves the form hidden, so each test can prepare it before the first Show, which is
// when the starting focus is settled.
TEST_F(TabFixture, TheFirstInTabOrderHasTheFocusWhenShown) {
  form.Show();
  EXPECT_EQ(form.ActiveControl(), byOrder[0]);
  EXPECT_TRUE(byOrder[0]->Focused());
  EXPECT_FALSE(byOrder[2]->Focused());
}

TEST_F(TabFixture, TheActiveControlAskedForHasItInstead) {
  // Asked for before the form is shown, when no control can have the focus yet. Show must honour
  // it over the first in tab order.
  form.SetActiveControl(byOrder[2]);
  form.Show();
  EXPECT_EQ(form.ActiveControl(), byOrder[2]);
}

// The focus starts on button 0, so two tabs lead to 1 and then 2, and Shift+Tab returns to 1.
TEST_F(TabFixture, TabMovesThroughTheTabOrderAndShiftTabBack) {
  form.Show();
  TUserInput::PressKey(&form, VK_TAB);
  EXPECT_EQ(form.ActiveControl(), byOrder[1]);
  TUserInput::PressKey(&form, VK_TAB);
  EXPECT_EQ(form.ActiveControl(), byOrder[2]);
  TUserInput::PressKey(&form, VK_TAB, ssShift);
  EXPECT_EQ(form.ActiveControl(), byOrder[1]);
}

TEST_F(TabFixture, OnShowRunsOncePerShowing) {
  int shows = 0;
  bool visibleInHandler = false;
  form.OnShow = [&](TObject*) {
    ++shows;
    // Written anew at each run, so the check at the end speaks for the last showing.
    visibleInHandler = Window(&form)->isVisible();
  };
  form.Show();
  form.Show();  // already shown: nothing
  form.Hide();
  form.Show();
  // The first Show and the one after Hide count; the Show in between changes nothing.
  EXPECT_EQ(shows, 2);
  EXPECT_TRUE(visibleInHandler);
  EXPECT_TRUE(form.Visible());
}

// The edit box sits in a panel, so deletion has to reach down more than one level. A QPointer
// turns null when its widget is destroyed, which lets the test ask about widgets that are gone.
// The form is on the heap so that it can be deleted before the checks.
TEST(FormOwnership, AFormTakesItsControlsAndWidgetsWithIt) {
  auto* form = new TForm();
  auto* panel = new TPanel(form);
  auto* inner = new TEdit(panel);
  QPointer<QWidget> innerWidget = inner->Impl()->widget;
  QPointer<QWidget> window = form->Impl()->widget;
  delete form;
  EXPECT_TRUE(innerWidget.isNull());
  EXPECT_TRUE(window.isNull());
}

// A deleted control must take itself off the form's list of children, or the form would delete it
// a second time when it goes.
TEST(FormOwnership, AControlDeletedByHandLeavesItsParent) {
  TForm form;
  auto* a = new TButton(&form);
  auto* b = new TButton(&form);
  delete a;
  ASSERT_EQ(form.Impl()->children.size(), 1u);
  EXPECT_EQ(form.Impl()->children[0], b);
}

// The menu is known to the form in two places, as an owned component and as the menu in use, and
// deleting it must clear both. The form is on the heap so that its own deletion, the last step,
// falls inside the test.
TEST(FormOwnership, ComponentsDeletedByHandLeaveTheirOwner) {
  auto* form = new TForm();
  auto* timer = new TTimer(form);
  auto* dialog = new TOpenDialog(form);
  auto* menu = new TMainMenu(form);
  form->SetMenu(menu);
  delete dialog;
  delete timer;
  delete menu;
  EXPECT_EQ(form->Menu(), nullptr);
  EXPECT_TRUE(form->Impl()->components.empty());
  delete form;  // no second delete of any of them
}

// The first label starts at 5 by 5, far too small, and grows when its caption is set. The second
// has auto size switched off before it gets its caption, so even a text that is too long leaves
// its bounds alone.
TEST(LabelSize, AutoSizeFitsTheTextOtherwiseTheBoundsStay) {
  TForm form;
  auto* fitted = new TLabel(&form);
  fitted->SetBounds(48, 8, 5, 5);
  fitted->SetCaption("Version 1.0");
  EXPECT_GT(fitted->Width(), 20);
  EXPECT_EQ(fitted->Impl()->widget->width(), fitted->Width());
  auto* fixed = new TLabel(&form);
  fixed->SetAutoSize(false);
  fixed->SetBounds(8, 0, 32, 16);
  fixed->SetCaption("Loop and more text than fits");
  EXPECT_EQ(fixed->Impl()->widget->geometry(), QRect(8, 0, 32, 16));
}

TEST(ControlState, EnabledVisibleTagAndHelpContextAreKept) {
  TForm form;
  auto* box = new TCheckBox(&form);
  box->SetTag(5);
  box->SetHelpContext(4);
  box->SetEnabled(false);
  box->SetVisible(false);
  EXPECT_EQ(box->Tag(), 5);
  EXPECT_EQ(box->HelpContext(), 4);
  EXPECT_FALSE(box->Enabled());
  // The enabled state is checked on the widget as well as on the control. Visibility is asked of
  // the control alone, because on a form that was never shown the widget counts as not visible
  // anyway.
  EXPECT_FALSE(box->Impl()->widget->isEnabled());
  EXPECT_FALSE(box->Visible());
  box->SetEnabled(true);
  EXPECT_TRUE(box->Impl()->widget->isEnabled());
}

}  // namespace
