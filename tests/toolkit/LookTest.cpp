// What the operator sees of a control's state: a disabled control's caption
// is greyed, on a coloured background too, and the control with the focus
// shows it however the focus came.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>

#include "QtControlImpl.h"
#include "QtLook.h"
#include "TBitBtn.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TRadioGroup.h"
#include "ToolkitTesting.h"

namespace {

QImage Image(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// How far the caption stands out in `area`: the largest difference in
// brightness from the area's most common colour, its background.
int Contrast(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = 0;
  int most = 0;
  for (const auto& [rgb, n] : counts)
    if (n > most) most = n, background = rgb;
  const int base = qGray(background);
  int contrast = 0;
  for (const auto& entry : counts)
    contrast = std::max(contrast, std::abs(qGray(entry.first) - base));
  return contrast;
}

// Where a button's caption is drawn.
QRect CaptionArea(QAbstractButton* b) {
  QStyleOptionButton option;
  option.initFrom(b);
  option.text = b->text();
  QStyle::SubElement element = QStyle::SE_PushButtonContents;
  if (qobject_cast<QRadioButton*>(b))
    element = QStyle::SE_RadioButtonContents;
  else if (b->inherits("QCheckBox"))
    element = QStyle::SE_CheckBoxContents;
  return b->style()->subElementRect(element, &option, b) & b->rect();
}

QAbstractButton* Button(TControl* c) {
  if (auto* b = qobject_cast<QAbstractButton*>(c->Impl()->widget)) return b;
  return c->Impl()->widget->findChild<QRadioButton*>();
}

// A control with a caption, and the control to disable (a radio item goes
// with its group).
using Make = std::function<TControl*(TForm*)>;

TCheckBox* LoopBox(TForm* form, TColor color) {
  auto* box = new TCheckBox(form);
  box->SetBounds(8, 16, 33, 25);
  box->SetCaption("1:");
  box->SetColor(color);
  return box;
}

TRadioGroup* RateGroup(TForm* form) {
  auto* group = new TRadioGroup(form);
  group->SetBounds(8, 0, 217, 41);
  group->SetCaption("Playback Sampling Rate");
  group->SetItems({"11 kBd", "22 kBd", "44 kBd"});
  group->SetColumns(3);
  return group;
}

TButton* CaptionedButton(TForm* form, const char* caption, int width = 97) {
  auto* b = new TButton(form);
  b->SetBounds(8, 8, width, 25);
  b->SetCaption(caption);
  return b;
}

struct DisabledCase {
  const char* name;
  Make make;
};
void PrintTo(const DisabledCase& c, std::ostream* os) { *os << c.name; }

class DisabledLook : public ::testing::TestWithParam<DisabledCase> {};

TEST_P(DisabledLook, GreysTheCaption) {
  auto form = ShownForm();
  TControl* control = GetParam().make(form.get());
  QAbstractButton* button = Button(control);
  ASSERT_NE(button, nullptr);
  TUserInput::Wait(1);  // a radio group lays its items out
  const QRect area = CaptionArea(button);
  const int enabled = Contrast(Image(button), area);
  control->SetEnabled(false);
  const int disabled = Contrast(Image(button), area);
  EXPECT_GT(enabled, 100) << "an enabled caption stands out";
  EXPECT_LT(disabled, enabled * 3 / 4) << "enabled " << enabled << ", disabled " << disabled;
}

INSTANTIATE_TEST_SUITE_P(
    Controls, DisabledLook,
    ::testing::Values(
        DisabledCase{"CheckBox", [](TForm* f) { return LoopBox(f, clBtnFace); }},
        DisabledCase{"CheckBoxOnGreen", [](TForm* f) { return LoopBox(f, clGreen); }},
        DisabledCase{"CheckBoxOnRed", [](TForm* f) { return LoopBox(f, clRed); }},
        DisabledCase{"CheckBoxInAColouredFont",
                     [](TForm* f) {
                       TCheckBox* box = LoopBox(f, clBtnFace);
                       box->SetFont(TFont{"System", -13, false, clNavy});
                       return box;
                     }},
        DisabledCase{"RadioItem", [](TForm* f) -> TControl* { return RateGroup(f); }},
        DisabledCase{"Button", [](TForm* f) -> TControl* { return CaptionedButton(f, "CLEAR"); }},
        DisabledCase{"ButtonInAColouredFont",
                     [](TForm* f) {
                       TButton* b = CaptionedButton(f, "QUIET!");
                       b->SetFont(TFont{"System", -13, false, clMaroon});
                       return b;
                     }}),
    [](const auto& each) { return std::string(each.param.name); });

// A checked loop box's mark on the state colours: its darkest pixel against
// the indicator box it is drawn in, measured.
TEST(CheckMarkLook, StandsOutOnGreenAndRed) {
  auto form = ShownForm();
  for (TColor color : {clBtnFace, clGreen, clRed}) {
    TCheckBox* box = LoopBox(form.get(), color);
    box->SetChecked(true);
    auto* b = static_cast<QCheckBox*>(box->Impl()->widget);
    QStyleOptionButton option;
    option.initFrom(b);
    const QRect indicator = b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, b);
    const QImage image = Image(b);
    // The indicator's face: its commonest colour inside the frame.
    std::map<QRgb, int> counts;
    for (int y = indicator.top() + 2; y <= indicator.bottom() - 2; ++y)
      for (int x = indicator.left() + 2; x <= indicator.right() - 2; ++x)
        ++counts[image.pixel(x, y)];
    QRgb face = 0, mark = 0;
    int most = 0, far = -1;
    for (const auto& [rgb, n] : counts)
      if (n > most) most = n, face = rgb;
    for (const auto& entry : counts)
      if (std::abs(qGray(entry.first) - qGray(face)) > far)
        far = std::abs(qGray(entry.first) - qGray(face)), mark = entry.first;
    const double contrast = tk::ContrastRatio(QColor::fromRgb(mark), QColor::fromRgb(face));
    std::printf("check mark on %s box: %.1f : 1 (mark %s on %s)\n",
                color == clGreen ? "green"
                : color == clRed ? "red"
                                 : "idle",
                contrast, QColor::fromRgb(mark).name().toStdString().c_str(),
                QColor::fromRgb(face).name().toStdString().c_str());
    EXPECT_GE(contrast, 4.5) << "colour " << color;
    delete box;
  }
}

// The focus is given from code (as when a dialog comes back or a form
// opens), not by Tab: Qt's styles draw it only after Tab unless told.
struct FocusCase {
  const char* name;
  Make make;
  bool edgeOnly;  // compare the edge alone: a caret blinks inside
};
void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

class FocusLook : public ::testing::TestWithParam<FocusCase> {};

// The pixels of `image`, or of its outer two-pixel ring only.
QImage Region(const QImage& image, bool edgeOnly) {
  if (!edgeOnly) return image;
  QImage ring = image;
  for (int y = 2; y < ring.height() - 2; ++y)
    for (int x = 2; x < ring.width() - 2; ++x) ring.setPixel(x, y, 0);
  return ring;
}

TEST_P(FocusLook, ShowsTheFocus) {
  const FocusCase& c = GetParam();
  auto form = ShownForm(240, 120);
  auto* other = new TEdit(form.get());
  other->SetBounds(8, 80, 100, 24);
  TControl* control = c.make(form.get());
  QWidget* shown = control->Impl()->widget;
  if (auto* radio = shown->findChild<QRadioButton*>()) shown = radio;
  other->SetFocus();
  TUserInput::Wait(1);
  const QImage without = Region(Image(shown), c.edgeOnly);
  if (shown != control->Impl()->widget)
    shown->setFocus(Qt::OtherFocusReason);
  else
    control->SetFocus();
  TUserInput::Wait(1);
  ASSERT_TRUE(shown->hasFocus());
  EXPECT_NE(Region(Image(shown), c.edgeOnly), without) << "nothing shows the focus";

  // The toolkit's ring just outside the control: plainly visible on the
  // form, measured against the form's background beside it.
  QWidget* around = control->Impl()->widget;
  QWidget* parent = around->parentWidget();
  const QImage onForm = Image(parent);
  const QRect r = around->geometry();
  const QColor back = QColor::fromRgb(
      onForm.pixel(r.left() - 5 >= 0 ? r.left() - 5 : r.right() + 5, r.center().y()));
  for (const QPoint& p :
       {QPoint(r.left() - 1, r.center().y()), QPoint(r.right() + 1, r.center().y()),
        QPoint(r.center().x(), r.top() - 1), QPoint(r.center().x(), r.bottom() + 1)}) {
    const QColor ring = QColor::fromRgb(onForm.pixel(p));
    if (p.x() < r.left())
      std::printf("%s: focus ring %s on %s, %.1f : 1\n", c.name, ring.name().toStdString().c_str(),
                  back.name().toStdString().c_str(), tk::ContrastRatio(ring, back));
    EXPECT_GE(tk::ContrastRatio(ring, back), 4.5)
        << "at " << p.x() << "," << p.y() << ": " << ring.name().toStdString() << " on "
        << back.name().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FocusLook,
    ::testing::Values(
        FocusCase{"Button", [](TForm* f) -> TControl* { return CaptionedButton(f, "CLEAR", 73); },
                  false},
        FocusCase{"BlankButton", [](TForm* f) -> TControl* { return CaptionedButton(f, "", 25); },
                  false},
        FocusCase{"GlyphButton",
                  [](TForm* f) {
                    auto* b = new TBitBtn(f);
                    b->SetBounds(8, 8, 97, 25);
                    b->SetKind(TBitBtnKind::bkCancel);
                    return b;
                  },
                  false},
        FocusCase{"CheckBox", [](TForm* f) { return LoopBox(f, clGreen); }, false},
        FocusCase{"RadioItem", [](TForm* f) -> TControl* { return RateGroup(f); }, false},
        FocusCase{"Edit",
                  [](TForm* f) {
                    auto* e = new TEdit(f);
                    e->SetBounds(8, 8, 129, 25);
                    return e;
                  },
                  true},
        FocusCase{"ComboBox",
                  [](TForm* f) {
                    auto* c = new TComboBox(f);
                    c->SetBounds(8, 8, 41, 24);
                    return c;
                  },
                  true}),
    [](const auto& each) { return std::string(each.param.name); });

// Enter presses the focused button; the form's default button gives up its
// default look while another button has the focus, and takes it back after.
TEST(FocusLook, TheDefaultLookGoesWithEnter) {
  auto form = ShownForm(240, 120);
  auto* edit = new TEdit(form.get());
  edit->SetBounds(8, 8, 100, 24);
  TButton* ok = CaptionedButton(form.get(), "OK");
  ok->SetBounds(8, 40, 97, 25);
  ok->SetDefault(true);
  TButton* clear = CaptionedButton(form.get(), "CLEAR");
  clear->SetBounds(112, 40, 97, 25);
  QWidget* okWidget = ok->Impl()->widget;

  edit->SetFocus();
  TUserInput::Wait(1);
  const QImage asDefault = Image(okWidget);
  clear->SetFocus();
  TUserInput::Wait(1);
  EXPECT_NE(Image(okWidget), asDefault) << "OK still looks like Enter's button";
  EXPECT_TRUE(ok->Default()) << "the form's default button stays the default";
  edit->SetFocus();
  TUserInput::Wait(1);
  EXPECT_EQ(Image(okWidget), asDefault);
}

// The time left on a playing button: drawn smaller than the caption, but in
// proportion to the button's font however that font was given.
struct TimeLeftCase {
  const char* name;
  std::function<void(QFont&)> size;
};
void PrintTo(const TimeLeftCase& c, std::ostream* os) { *os << c.name; }

class TimeLeftLook : public ::testing::TestWithParam<TimeLeftCase> {};

// The rows of `area` holding any dark pixel: the height of the text's ink.
int InkHeight(const QImage& image, const QRect& area) {
  int top = -1, bottom = -1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  return top < 0 ? 0 : bottom - top + 1;
}

TEST_P(TimeLeftLook, IsDrawnAtAReadableSize) {
  auto form = ShownForm(260, 80);
  form->SetColor(clWindow);
  auto* button = new TButton(form.get());
  button->SetBounds(8, 8, 240, 40);
  button->SetCaption("HH");
  QWidget* widget = button->Impl()->widget;
  QFont font = widget->font();
  GetParam().size(font);
  widget->setFont(font);
  button->SetProgress(0.1);
  button->SetProgressText("0:01.4");
  TUserInput::Wait(1);
  const QImage image = Image(widget);
  const int w = image.width(), h = image.height();
  const int caption = InkHeight(image, QRect(4, 3, w / 3, h - 6));
  const int timeLeft = InkHeight(image, QRect(w * 2 / 3, 3, w / 3 - 4, h - 6));
  EXPECT_GE(caption, 8) << "the caption's own size";
  EXPECT_GE(timeLeft, caption * 3 / 5)
      << "caption " << caption << " px high, time left " << timeLeft;
  EXPECT_LE(timeLeft, caption) << "no larger than the caption";
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, TimeLeftLook,
    ::testing::Values(TimeLeftCase{"InPixels", [](QFont& f) { f.setPixelSize(16); }},
                      TimeLeftCase{"InPoints", [](QFont& f) { f.setPointSize(12); }}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
