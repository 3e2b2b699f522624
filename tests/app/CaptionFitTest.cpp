// Every caption of the program's six forms fits its box in the fonts the
// program draws: labels, buttons, check boxes, radio items and group titles.
// Run at 96 dpi, and (as separate tests) at twice the density, once scaled
// by Qt and once by the program itself.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <string>
#include <vector>

#include "FormWidget.h"
#include "HelpWindow.h"
#include "Startup.h"
#include "TApplication.h"
#include "TForm.h"
#include "mixer.h"

namespace {

// A caption and the room it has, in logical pixels.
struct Room {
  std::string what;
  // Needed is the text measured in the widget's own font, had is what its box leaves for it; equal
  // values still fit.
  int needWidth, haveWidth;
  int needHeight, haveHeight;
};

int Advance(const QWidget* w, const QString& text) {
  return QFontMetrics(w->font()).horizontalAdvance(text);
}
int LineHeight(const QWidget* w) { return QFontMetrics(w->font()).height(); }

// The room of a check box or radio item's caption: right of its indicator.
QRect IndicatorContents(const QAbstractButton* b) {
  // The style computes the rectangle from the widget's state, size and text, so the result follows
  // whichever style the program runs with.
  QStyleOptionButton option;
  option.initFrom(b);
  option.text = b->text();
  const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
  return b->style()->subElementRect(
      radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, b);
}

QRect PushButtonContents(const QPushButton* b) {
  QStyleOptionButton option;
  option.initFrom(b);
  option.text = b->text();
  option.icon = b->icon();
  option.iconSize = b->iconSize();
  return b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
}

// Makes one Room for each child widget with a caption. The branches are tried in order and the
// first matching type wins; a widget of another type, or one with empty text, is passed over.
std::vector<Room> Captions(QWidget* window) {
  // Styles and fonts are settled and waiting layouts run before anything is measured, because Qt
  // may put both off until a widget is shown. Measuring earlier could use the wrong font or an old
  // size.
  window->ensurePolished();
  for (QWidget* w : window->findChildren<QWidget*>()) {
    w->ensurePolished();
    if (w->layout()) w->layout()->activate();
  }
  std::vector<Room> rooms;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
      const QRect r = label->contentsRect();
      rooms.push_back({"label \"" + label->text().toStdString() + "\"", Advance(w, label->text()),
                       r.width(), LineHeight(w), r.height()});
    } else if (auto* push = qobject_cast<QPushButton*>(w); push && !push->text().isEmpty()) {
      const QRect r = PushButtonContents(push);
      // An icon shares the button with the text, so its width and a 4-pixel gap count as needed
      // room: a 16-pixel icon adds 20.
      const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
      rooms.push_back({"button \"" + push->text().toStdString() + "\"",
                       Advance(w, push->text()) + icon, r.width(), LineHeight(w), r.height()});
    } else if (auto* box = qobject_cast<QAbstractButton*>(w);
               box && (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) &&
               !box->text().isEmpty()) {
      const QRect r = IndicatorContents(box);
      // The room runs from the end of the indicator to the widget's right edge: a box 100 wide
      // whose contents start at 20 leaves 80.
      rooms.push_back({"box \"" + box->text().toStdString() + "\"", Advance(w, box->text()),
                       w->width() - r.left(), LineHeight(w), w->height()});
    } else if (auto* group = qobject_cast<QGroupBox*>(w); group && !group->title().isEmpty()) {
      // A title needs 8 pixels beyond its text, so one 60 pixels long asks for a group at least 68
      // wide.
      rooms.push_back({"group \"" + group->title().toStdString() + "\"",
                       Advance(w, group->title()) + 8, group->width(), LineHeight(w),
                       group->contentsMargins().top() + LineHeight(w)});
    }
  }
  return rooms;
}

class CaptionFit : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Chosen before StartJingler, so that a session opened during start-up already uses the silent
    // output.
    MixSetOutputKind(MixOutputKind::Silent);
    StartJingler(JINGLER_APP_DIR, &help_);
  }
  // Start-up is given this object's address; as a fixture member it lives until the test body is
  // over.
  HelpWindow help_;
};

TEST_P(CaptionFit, EveryCaptionFitsItsBox) {
  const std::vector<TForm*>& forms = Application->Forms();
  // Stops the test here, since with fewer than six forms the unsigned subtraction below could wrap
  // to a huge index.
  ASSERT_GE(forms.size(), 6u);
  // Counting from the end picks the newest six even when the list holds older forms: with 12 in
  // it, parameter 0 takes index 6.
  TForm* form = forms[forms.size() - 6 + GetParam()];
  const std::vector<Room> rooms = Captions(FormWidget(form));
  // With no captions found the loop below would pass without having checked anything.
  EXPECT_FALSE(rooms.empty());
  for (const Room& r : rooms) {
    EXPECT_LE(r.needWidth, r.haveWidth) << form->Caption() << ": " << r.what << " is clipped";
    EXPECT_LE(r.needHeight, r.haveHeight) << form->Caption() << ": " << r.what << " is cut off";
  }
}

// The forms in the order start-up creates them.
const char* const FormNames[] = {"Jingler",   "EdtBtnForm", "MixerSet",
                                 "ConfClear", "AboutBox",   "MixerVrs"};
// The parameter is both the offset among the last six forms and the index into FormNames, so this
// range, the 6 in the test and the name list must change together.
INSTANTIATE_TEST_SUITE_P(Forms, CaptionFit, ::testing::Range(0, 6),
                         [](const auto& each) { return std::string(FormNames[each.param]); });

}  // namespace
