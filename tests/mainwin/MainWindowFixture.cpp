/*
 * Builds and tears down a main window with its dialogs around each test, and gives tests ways to
 * act as the operator. The fixture owns the dialogs, while the program reaches them through global
 * pointers set here; the window is held by its global alone. Helpers that open a dialog queue what
 * happens inside it first, then trigger the handler that opens it.
 */
#include "MainWindowFixture.h"

#include "MixerNotices.h"
#include "MixerSession.h"
#include "SlotLoadWait.h"
#include "TApplication.h"
#include "TUserInput.h"
#include "TestWaves.h"

void MainWindowTest::SetUp() {
  ResetSlotTableToLoad();
  MixSetOutputKind(MixOutputKind::Offline);
  WireMixerNotices();
  ClearRecordedMixCalls();

  Jingler = new TJingler();
  Jingler->DoCreate();
  editor_ = std::make_unique<TEdtBtnForm>();
  EdtBtnForm = editor_.get();
  mixerSet_ = std::make_unique<TMixerSet>();
  MixerSet = mixerSet_.get();
  confClear_ = std::make_unique<TConfClear>();
  ConfClear = confClear_.get();
  // No About box unless a test brings one: showing the window would wait
  // for it to be closed.
  AboutBox = nullptr;
  mixerVrs_ = std::make_unique<TMixerVrs>();
  MixerVrs = mixerVrs_.get();
  MixerVrs->DoCreate();
  levels_ = std::make_unique<TLevels>();
  Levels = levels_.get();
  LevelsWindow = Levels;
}

void MainWindowTest::TearDown() {
  // A failed ASSERT can leave a test while it still holds the notices, so the hold ends here.
  HoldMixerNotices(false);
  TUserInput::AnswerFileDialogs(nullptr);
  TUserInput::AnswerMessages(nullptr);
  // A test may have destroyed the window itself and nulled the pointer; deleting again would be a
  // double free.
  if (Jingler != nullptr) {
    Jingler->DoDestroy();
    delete Jingler;
  }
  Jingler = nullptr;
  MixerVrs = nullptr;
  AboutBox = nullptr;
  LevelsWindow = nullptr;
  levels_.reset();
  ConfClear = nullptr;
  MixerSet = nullptr;
  EdtBtnForm = nullptr;
  mixerVrs_.reset();
  confClear_.reset();
  mixerSet_.reset();
  editor_.reset();
}

std::string MainWindowTest::GiveSlotSound(int i, const std::string& name, uint32_t frames) {
  TestWave wave;
  // Matching the session's rate keeps the loaded length equal to `frames`.
  wave.Rate = SessionRate();
  wave.Frames = frames;
  const std::string path = WriteTestWave(name, wave);
  Slots[i].WavePath = path;
  EXPECT_NE(OpenSlotWave(i, nullptr), 0u) << path;
  W().PlayButton(i)->SetCaption(name);
  W().PlayButton(i)->SetEnabled(true);
  return path;
}

void MainWindowTest::EditSlot(int slot, const std::function<void(TEdtBtnForm&)>& operate, bool ok) {
  // Queued before the click, which runs the editor modally; an empty `operate` just closes it.
  TUserInput::WhenModal([&](TForm& form) {
    EXPECT_EQ(&form, EdtBtnForm);
    if (operate) operate(*EdtBtnForm);
    TUserInput::Click(ok ? EdtBtnForm->OkButn : EdtBtnForm->CanclBtn);
  });
  W().EditButton(slot)->Click();
}

void ChooseWaveFile(TEdtBtnForm& e, const std::string& path) {
  // The path is captured by value because this answer stays installed after the call returns.
  TUserInput::AnswerFileDialogs([path](const TOpenDialog&) { return path; });
  e.FilePthDblClick(e.FilePth);
}

void ClearConfirmed(TEdtBtnForm& e) {
  TUserInput::WhenModal([](TForm& form) {
    EXPECT_EQ(&form, ConfClear);
    TUserInput::Click(ConfClear->BitBtn1);
  });
  e.ClearBtnClick(e.ClearBtn);
}

void MainWindowTest::ChooseTimed(const std::string& text) {
  // The text counts slots from one: "5" chooses index 4, and "--" leaves TimedSlot at -1.
  W().LoopChnl->SetText(text);
  W().LoopChnlChange(W().LoopChnl);
}

void MainWindowTest::WaitForLoads() {
  // Loads land only through delivered messages, so the wait must keep pumping them.
  EXPECT_TRUE(WaitForSlotLoads([] { Application->ProcessMessages(); })) << "a load never ended";
}

size_t MainWindowTest::BufferFrames() { return MixSessionBufferFrames(MixSession); }

uint32_t MainWindowTest::SessionRate() {
  uint32_t rate = 0;
  uint16_t channels = 0;
  MixSessionFormat(MixSession, &rate, &channels);
  return rate;
}
