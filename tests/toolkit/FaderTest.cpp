// Faders and peak meters: what the operator's hand changes and what code
// sets, and what a meter shows of the peaks it is fed.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cmath>

#include "QtControlImpl.h"
#include "QtLook.h"
#include "TFader.h"
#include "TPeakMeter.h"
#include "ToolkitTesting.h"

namespace {

// PressKey takes the same key numbering as VK_UP and VK_DOWN, in which 33 and 34 are the paging
// keys.
constexpr TKey PageUp = 33;
constexpr TKey PageDown = 34;

// One fader on a shown form, with steps of 5 and pages of 60 over -610 to 120. The form owns the
// fader, so the plain pointer is not deleted here. Members are initialised in declaration order,
// so form must stay above fader, whose initialiser uses it.
struct FaderFixture : ::testing::Test {
  FaderFixture() : form(ShownForm()), fader(new TFader(form.get())) {
    fader->SetBounds(16, 8, 30, 140);
    fader->SetRange(-610, 120);
    fader->SetLineSize(5);
    fader->SetPageSize(60);
    fader->SetPosition(0);
    fader->OnChange = log.Note("change");
  }
  std::unique_ptr<TForm> form;
  TFader* fader;
  RunLog log;
};

// One act on a fader and its expected outcome. The act is a plain function pointer, so the lambdas
// in the table cannot capture and get the form and fader as arguments.
struct FaderCase {
  const char* name;
  int start;
  bool enabled;
  void (*act)(TForm*, TFader*);
  int position;
  int changes;
};

// The key is sent to the form, not to a control, so the fader must have the focus first to receive
// it.
void Key(TForm* form, TFader* fader, TKey key) {
  fader->SetFocus();
  TUserInput::PressKey(form, key);
}

class FaderActs : public FaderFixture, public ::testing::WithParamInterface<FaderCase> {};

TEST_P(FaderActs, MovesAndTellsOnlyForTheOperator) {
  const FaderCase& c = GetParam();
  // This move comes from code too. The log has counted since the fixture was built, so a change
  // told here would show up as one too many in the count below.
  fader->SetPosition(c.start);
  fader->SetEnabled(c.enabled);
  c.act(form.get(), fader);
  EXPECT_EQ(fader->Position(), c.position);
  EXPECT_EQ(log.Count("change"), c.changes);
}

// Results are the start plus the step, kept within the range. PageDownNearBottom would reach -600
// - 60 = -660 and stops at -610, but it still moved by 10, so one change is told. ClickAboveKnob
// goes from -610 by one page to -550. Each name becomes part of a test's name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaderActs,
    ::testing::Values(
        FaderCase{"ArrowUp", 0, true, [](TForm* f, TFader* d) { Key(f, d, VK_UP); }, 5, 1},
        FaderCase{"ArrowDown", 0, true, [](TForm* f, TFader* d) { Key(f, d, VK_DOWN); }, -5, 1},
        FaderCase{"PageUp", 0, true, [](TForm* f, TFader* d) { Key(f, d, PageUp); }, 60, 1},
        FaderCase{"PageDown", 0, true, [](TForm* f, TFader* d) { Key(f, d, PageDown); }, -60, 1},
        // At the top the key moves nothing, and nothing is told.
        FaderCase{"UpAtTop", 120, true, [](TForm* f, TFader* d) { Key(f, d, VK_UP); }, 120, 0},
        FaderCase{"PageDownNearBottom", -600, true,
                  [](TForm* f, TFader* d) { Key(f, d, PageDown); }, -610, 1},
        FaderCase{"KeyWhileDisabled", 0, false, [](TForm* f, TFader* d) { Key(f, d, VK_UP); }, 0,
                  0},
        // A click on the track above the knob pages up.
        FaderCase{"ClickAboveKnob", -610, true, [](TForm*, TFader* d) { TUserInput::Click(d); },
                  -550, 1},
        FaderCase{"FromCode", 0, true, [](TForm*, TFader* d) { d->SetPosition(-120); }, -120, 0},
        FaderCase{"FromCodeClamped", 0, true, [](TForm*, TFader* d) { d->SetPosition(999); }, 120,
                  0}),
    [](const auto& each) { return std::string(each.param.name); });

// The position 100 lies above the new top and is brought down to 10. The range was changed from
// code, so this forced move is not told either.
TEST_F(FaderFixture, ANarrowerRangeBringsThePositionIn) {
  fader->SetPosition(100);
  fader->SetRange(-10, 10);
  EXPECT_EQ(fader->Position(), 10);
  EXPECT_EQ(log.Count("change"), 0);
}

struct MeterFixture : ::testing::Test {
  MeterFixture() : form(ShownForm()), meter(new TPeakMeter(form.get())) {
    meter->SetBounds(60, 8, 10, 140);
  }
  std::unique_ptr<TForm> form;
  TPeakMeter* meter;
};

// The peaks fed to a meter and what it reports after the last of them: the current peak, the held
// one and the clip lamp.
struct HoldCase {
  const char* name;
  std::vector<float> peaks;  // fed in order, one per frame
  float peak;
  float held;
  bool clipped;
};

class MeterFrames : public MeterFixture, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(MeterFrames, HoldsThePeakThenFollows) {
  const HoldCase& c = GetParam();
  // Time passes for the hold by calls to SetPeak, not by a clock, so the test needs no waiting.
  for (float p : c.peaks) meter->SetPeak(p);
  EXPECT_FLOAT_EQ(meter->Peak(), c.peak);
  EXPECT_FLOAT_EQ(meter->HeldPeak(), c.held);
  EXPECT_EQ(meter->Clipped(), c.clipped);
}

// Gives one frame of peak followed by the given number of frames of after, so frames + 1 values in
// all. The braces make a vector holding peak; round brackets would ask for a size. The number of
// frames must not be negative.
std::vector<float> PeakThen(float peak, int frames, float after) {
  std::vector<float> v{peak};
  v.insert(v.end(), frames, after);
  return v;
}

// The two hold cases sit on either side of the limit: after HoldFrames quieter frames 0.5 is still
// held, and one frame more lets it fall to 0.1. Clipping starts at exactly 1.0, so 0.999 leaves
// the lamp dark.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeterFrames,
    ::testing::Values(HoldCase{"Silence", {0, 0}, 0, 0, false},
                      HoldCase{"RisesAtOnce", {0.1f, 0.5f}, 0.5f, 0.5f, false},
                      HoldCase{"HeldThroughHoldFrames",
                               PeakThen(0.5f, TPeakMeter::HoldFrames, 0.1f), 0.1f, 0.5f, false},
                      HoldCase{"DropsAfterHoldFrames",
                               PeakThen(0.5f, TPeakMeter::HoldFrames + 1, 0.1f), 0.1f, 0.1f, false},
                      HoldCase{"NegativeAndNaNAreSilence", {-1.0f, std::nanf("")}, 0, 0, false},
                      HoldCase{"JustUnderFullScale", {0.999f}, 0.999f, 0.999f, false},
                      // The lamp stays lit once the peak has gone down again.
                      HoldCase{"FullScaleClips", {1.0f, 0.2f}, 0.2f, 1.0f, true},
                      HoldCase{"OverFullScale", {1.4f}, 1.4f, 1.4f, true}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(MeterFixture, AClickOrResetPutsTheLampOut) {
  meter->SetPeak(1.2f);
  TUserInput::Click(meter);
  EXPECT_FALSE(meter->Clipped());
  // A new peak over full scale, so that ResetClip is tried on its own and not on what the click
  // left behind.
  meter->SetPeak(1.2f);
  meter->ResetClip();
  EXPECT_FALSE(meter->Clipped());
}

// The bar, the lit lamp and the 0 dBFS mark stand out from the well as
// the guidelines ask of what carries meaning (3 : 1).
TEST_F(MeterFixture, BarLampAndMarkStandOutFromTheWell) {
  meter->SetPeak(1.0f);
  const QImage image = meter->Impl()->widget->grab().toImage();
  // The lamp is sampled near the top of the middle column and the bar near its bottom. Both points
  // are reckoned from the image's own size, which may differ from the widget's on a scaled screen.
  const QColor lamp = image.pixelColor(image.width() / 2, 1);
  const QColor well(0x20, 0x20, 0x20);
  EXPECT_GE(tk::ContrastRatio(lamp, well), 3.0);
  const QColor bar = image.pixelColor(image.width() / 2, image.height() - 2);
  EXPECT_GE(tk::ContrastRatio(bar, well), 3.0);
  meter->SetPeak(0.0f);
  const QImage quiet = meter->Impl()->widget->grab().toImage();
  bool markSeen = false;
  for (int y = 0; y < quiet.height(); ++y)
    markSeen = markSeen || tk::ContrastRatio(quiet.pixelColor(quiet.width() / 2, y), well) >= 3.0;
  EXPECT_TRUE(markSeen);
}

}  // namespace
