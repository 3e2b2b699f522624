// A randomized operator: thousands of actions drawn from everything an
// operator can do with the main window and its dialogs, on the offline
// output, with the slot table's invariants checked after every one.
//
// The seed is printed; JINGLER_OPERATOR_SEED replays a run and
// JINGLER_OPERATOR_ACTIONS sets its length. A failure prints the seed and
// the actions that led to it; JINGLER_OPERATOR_TRACE=1 prints them always.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "TApplication.h"
#include "TUserInput.h"
#include "TestWaves.h"

namespace {

// An unset or empty variable gives the fallback, but text that is no number gives 0. Base 0 also
// accepts hexadecimal and octal: "0x10" is 16 and "010" is 8.
uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return (text && *text) ? std::strtoull(text, nullptr, 0) : fallback;
}

// A menu item the operator can choose: it and every menu above it enabled.
bool Reachable(TMenuItem* item) {
  for (TMenuItem* i = item; i != nullptr; i = i->ParentItem())
    if (!i->Enabled()) return false;
  return true;
}

// Act draws one action, logs it and carries it out through the window's own controls; Broken then
// reads the slot table and the controls and compares them. Random choices all come from rng_, so
// adding, removing or reordering a draw changes what an old seed replays.
class RandomOperator : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Message texts go into the log under the action that caused them; the indent marks them as
    // its details.
    TUserInput::AnswerMessages([this](const std::string& text) { Log("  message: " + text); });
  }

  // Gives 0 to n - 1, so n must be at least 1. The standard leaves the algorithm of the
  // distributions open, so a seed replays the same run only with the same standard library.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Coin() { return Pick(2) == 0; }
  void Log(const std::string& line) { log_.push_back(line); }

  // The files an edit can choose, made fresh each time so that a vanished
  // one can really go.
  std::string MakeFile() {
    // The counter gives each file of a run its own name, so a new file can't bring a vanished path
    // back.
    const std::string name = "op" + std::to_string(files_++);
    TestWave wave;
    // Two draws in five give a good file; the other three give one kind of trouble each.
    switch (Pick(5)) {
      case 0:
      case 1:
        wave.Rate = SessionRate();
        wave.Channels = static_cast<uint16_t>(1 + Pick(2));
        wave.Frames = static_cast<uint32_t>(1 + Pick(static_cast<int>(SessionRate()) / 4));
        Log("  file " + name + ": good, " + std::to_string(wave.Frames) + " frames");
        return WriteTestWave(name + ".wav", wave);
      case 2:
        Log("  file " + name + ": not a wave");
        return WriteNotAWave(name + ".wav");
      case 3:
        // Extremes of a well-formed header: 1 to 3 Hz and 0 to 3 frames, so the wave can also be
        // empty.
        wave.Rate = static_cast<uint32_t>(1 + Pick(3));
        wave.Channels = static_cast<uint16_t>(1 + Pick(2));
        wave.Frames = static_cast<uint32_t>(Pick(4));
        Log("  file " + name + ": " + std::to_string(wave.Rate) + " Hz, " +
            std::to_string(wave.Channels) + " ch, " + std::to_string(wave.Frames) + " frames");
        return WriteTestWave(name + ".wav", wave);
      default: {
        wave.Rate = SessionRate();
        const std::string path = WriteTestWave(name + ".wav", wave);
        // The file has to exist while the dialog picks it. EditInside deletes the listed paths
        // just before it closes the edit dialog.
        vanishing_.push_back(path);
        Log("  file " + name + ": vanishes before it is loaded");
        return path;
      }
    }
  }

  // Runs `open` and answers the dialog it brings up with `inside`; fails the
  // test when no dialog came (the next one would get the answer).
  void WithModal(const std::function<void()>& open, const std::function<void(TForm&)>& inside) {
    // The handler holds references to this frame, so the dialog has to open and close within
    // open().
    bool ran = false;
    TUserInput::WhenModal([&](TForm& form) {
      ran = true;
      inside(form);
    });
    open();
    // A failed ASSERT leaves this helper only, and its callers carry on. The test loop finds the
    // failure through HasFatalFailure.
    ASSERT_TRUE(ran) << "no dialog opened";
  }

  // Takes 0 to 3 random steps in the open dialog, removes the files meant to vanish, then closes
  // it. The removal has to stay between the two, or OK would find those files still there.
  void EditInside(TEdtBtnForm& e) {
    const int steps = Pick(4);
    for (int s = 0; s < steps; ++s) {
      // The first step favours choosing a file: 2/3 directly plus 1/6 of the remaining 1/3, 13 in
      // 18 altogether. Later steps draw evenly from six, where 5 does nothing.
      switch (s == 0 && Pick(3) != 0 ? 0 : Pick(6)) {
        case 0: {
          if (Pick(5) == 0) {
            Log("  file dialog cancelled");
            // An empty optional is the answer of a cancelled file dialog.
            TUserInput::AnswerFileDialogs([](const TOpenDialog&) { return std::nullopt; });
          } else {
            const std::string path = MakeFile();
            TUserInput::AnswerFileDialogs([path](const TOpenDialog&) { return path; });
          }
          TUserInput::DoubleClick(e.FilePth);
          // The answer was meant for this double click alone, so it is taken back.
          TUserInput::AnswerFileDialogs(nullptr);
          break;
        }
        case 1: {
          // The last text has three backspaces for one letter, so the key also meets a field that
          // is already empty.
          static const char* const texts[] = {"", "a", "Fanfare", "Applause 123", "x\b\b\b"};
          const std::string text = texts[Pick(5)];
          Log("  caption typed \"" + text + "\"");
          e.BtnCapt->SetFocus();
          // Ctrl+A selects the old caption, so that typing replaces it rather than adding to it.
          TUserInput::PressKey(&e, VK_A, ssCtrl);
          TUserInput::Type(e.BtnCapt, text);
          break;
        }
        case 2: {
          const int channel = Pick(8);
          Log("  channel " + std::to_string(channel));
          TUserInput::PickItem(e.ChnlSet, channel);
          break;
        }
        case 3: {
          TCheckBox* const boxes[] = {e.QueueOn, e.HiPriOn, e.LRChanl};
          const int b = Pick(3);
          Log("  option box " + std::to_string(b) + " clicked");
          TUserInput::Click(boxes[b]);
          break;
        }
        case 4: {
          const bool ok = Coin();
          Log(std::string("  CLEAR, ") + (ok ? "OK" : "Cancel"));
          // A second dialog on top of the edit dialog: this handler is registered while the outer
          // one is still running.
          WithModal(
              [&] { TUserInput::Click(e.ClearBtn); },
              [ok](TForm&) { TUserInput::Click(ok ? ConfClear->BitBtn1 : ConfClear->BitBtn2); });
          break;
        }
        default:
          break;
      }
    }
    for (const std::string& path : vanishing_) ::unlink(path.c_str());
    vanishing_.clear();
    // OK gets three draws in five, Cancel and Esc one each, so that most edits take effect.
    switch (Pick(5)) {
      case 0:
        Log("  Cancel");
        TUserInput::Click(e.CanclBtn);
        break;
      case 1:
        Log("  Esc");
        TUserInput::PressKey(&e, VK_ESCAPE);
        break;
      default:
        Log("  OK");
        TUserInput::Click(e.OkButn);
        break;
    }
  }

  // Audio goes by, one device buffer at a time, with the notices handled.
  void LetTimePass() {
    // Between one frame and half a second.
    const size_t frames = 1 + static_cast<size_t>(Pick(static_cast<int>(SessionRate()) / 2));
    Log("time passes: " + std::to_string(frames) + " frames");
    uint32_t rate = 0;
    uint16_t channels = 1;
    MixSessionFormat(MixSession, &rate, &channels);
    // The fallback matters for the loop below: a block of 0 would never advance it.
    const size_t block = BufferFrames() ? BufferFrames() : 512;
    std::vector<int16_t> out(block * channels);
    // Whole blocks are rendered, so the time is rounded up: 513 frames in blocks of 512 render
    // 1024.
    for (size_t done = 0; done < frames; done += block) {
      MixRenderOffline(MixSession, out.data(), block);
      Application->ProcessMessages();
    }
  }

  void Act() {
    TJingler& w = W();
    // Weights of the cases below: presses and edits often, clearing all and
    // the version dialog rarely, so that slots get sounds and keep them.
    static const std::vector<double> weights = {4, 0, 2, 1, 3, 1, 2, 2, 5, 0, 0.3, 1, 1, 0.3, 2, 3};
    // The position of a weight is its case number, so a new case needs its weight at the same
    // place. The weights add up to 27.6: an edit (5) comes about 540 times in 3000 actions,
    // clearing all (0.3) about 33 times. Cases 1 and 9 have weight 0 and share the bodies of 0 and
    // 8.
    switch (std::discrete_distribution<int>(weights.begin(), weights.end())(rng_)) {
      case 0:
      case 1: {
        const int i = Pick(8);
        Log("press " + std::to_string(i));
        TUserInput::Click(w.PlayButton(i));
        break;
      }
      case 2: {
        const int i = Pick(8);
        Log("digit key " + std::to_string(i + 1));
        TUserInput::PressKey(&w, static_cast<TKey>(VK_0 + 1 + i), Coin() ? 0 : ssShift);
        break;
      }
      case 3:
        Log("Ctrl");
        TUserInput::PressKey(&w, VK_CONTROL);
        break;
      case 4: {
        const int i = Pick(8);
        Log("loop box " + std::to_string(i));
        TUserInput::Click(w.LoopBox(i));
        break;
      }
      case 5:
        Log("QUIET!");
        TUserInput::Click(w.QuBtn);
        break;
      case 6: {
        const int item = Pick(9);
        Log("timed slot item " + std::to_string(item));
        // The choice is logged before this test, so the trail also lists picks that the disabled
        // box kept from happening.
        if (w.LoopChnl->Enabled()) TUserInput::PickItem(w.LoopChnl, item);
        break;
      }
      case 7: {
        TSpinButton* spin = Coin() ? w.Secs : w.Tenths;
        const bool up = Coin();
        Log(std::string(spin == w.Secs ? "seconds " : "tenths ") + (up ? "up" : "down"));
        TUserInput::HoldSpin(spin, up, 0);
        break;
      }
      case 8:
      case 9: {
        const int i = Pick(8);
        Log("edit " + std::to_string(i));
        // A disabled button opens no dialog, and WithModal would then fail the test. The menu
        // cases below check Reachable for the same reason.
        if (!w.EditButton(i)->Enabled()) break;
        WithModal([&] { TUserInput::Click(w.EditButton(i)); },
                  [this](TForm&) { EditInside(*EdtBtnForm); });
        break;
      }
      case 10: {
        const bool ok = Coin();
        Log(std::string("Clear all, ") + (ok ? "OK" : "Cancel"));
        if (!Reachable(w.Clear1)) break;
        WithModal(
            [&] { w.Clear1->Click(); },
            [ok](TForm&) { TUserInput::Click(ok ? ConfClear->BitBtn1 : ConfClear->BitBtn2); });
        break;
      }
      case 11: {
        const int rate = Pick(3);
        const bool stereo = Coin();
        const bool ok = Coin();
        // All three choices are drawn before the menu is checked, so a locked menu uses up as many
        // draws as an open one.
        Log("mixer settings: rate item " + std::to_string(rate) + (stereo ? ", stereo box" : "") +
            (ok ? ", OK" : ", Cancel"));
        if (!Reachable(w.MixerCfg)) break;
        WithModal([&] { w.MixerCfg->Click(); },
                  [&](TForm&) {
                    TUserInput::PickRadioItem(MixerSet->PbackRate, rate);
                    // A click toggles the box, so this can turn stereo off as well as on.
                    if (stereo) TUserInput::Click(MixerSet->StereoOn);
                    TUserInput::Click(ok ? MixerSet->OkButn : MixerSet->CanclBtn);
                  });
        break;
      }
      case 12:
        Log("safety lock");
        w.Safety1->Click();
        break;
      case 13:
        Log("mixer version");
        WithModal([&] { w.MixerDat->Click(); },
                  [](TForm&) { TUserInput::Click(MixerVrs->BitBtn1); });
        break;
      case 14:
        // The pause is ended by calling its handler, without waiting in real time. With no pause
        // running, the action becomes passing time instead.
        if (w.LoopTimer->Running()) {
          Log("the pause elapses");
          w.LoopTimer->OnTimer(w.LoopTimer);
          break;
        }
        [[fallthrough]];
      default:
        LetTimePass();
        break;
    }
  }

  // The slot table's invariants; empty when they all hold.
  std::string Broken() {
    // Every violation adds a line, so one bad step reports all the rules it broke at once.
    std::ostringstream out;
    TJingler& w = W();
    const bool locked = w.Safety1->Checked();
    for (int i = 0; i < SlotCount; ++i) {
      const SoundSlot& s = Slots[i];
      const PlayParams p = s.Play;  // copied: the packed fields may be misaligned
      const std::string at = "slot " + std::to_string(i) + ": ";
      // The reverse is allowed: a slot whose file failed to load keeps its path and has Wave 0.
      if (s.WavePath.empty() && p.Wave != 0) out << at << "Wave " << p.Wave << " without a path\n";
      if (p.Wave != 0 && MixWaveFrames(MixSession, p.Wave) == 0)
        out << at << "Wave " << p.Wave << " is not a wave of session " << MixSession << "\n";
      if (p.Session != MixSession)
        out << at << "Session " << p.Session << ", MixSession " << MixSession << "\n";
      // Only the timed slot asks for the notice at the end of a pass. With TimedSlot at -1 no
      // index matches, and all slots must have 0.
      const MixWindowHandle notify = i == TimedSlot ? MainWnd : 0;
      if (p.NotifyWnd != notify)
        out << at << "NotifyWnd " << p.NotifyWnd << ", expected " << notify << "\n";
      const bool checked = w.LoopBox(i)->Checked();
      if ((p.Loops == LoopForever) != checked)
        out << at << "Loops " << p.Loops << " with the box " << (checked ? "checked" : "unchecked")
            << "\n";
      if (p.Loops != 0 && p.Loops != LoopForever) out << at << "Loops " << p.Loops << "\n";
      if (p.Channel < 0 || p.Channel > 7) out << at << "Channel " << p.Channel << "\n";
      if (p.Size != sizeof(PlayParams)) out << at << "Size " << p.Size << "\n";
      const TColor colour = w.LoopBox(i)->Color();
      if (colour != clBtnFace && colour != clGreen && colour != clRed)
        out << at << "loop box colour " << colour << "\n";
      // Green needs a checked box, but a checked box need not be green, since its loop may not be
      // sounding.
      if (colour == clGreen && !checked) out << at << "green while unchecked\n";
      if (colour == clRed && (i != TimedSlot || !TimedLoopOn))
        out << at << "red while not the running timed slot\n";
      // Enabled has to be the opposite of locked, so equal values are the broken case: unlocked
      // (false) and disabled (false), for example.
      if (w.LoopBox(i)->Enabled() == locked) out << at << "loop box enabled against the lock\n";
      if (w.EditButton(i)->Enabled() == locked)
        out << at << "edit button enabled against the lock\n";
      // Enabled exactly when there is a caption. The lock has no part in this rule: a locked
      // window can still play.
      if (w.PlayButton(i)->Enabled() == w.PlayButton(i)->Caption().empty())
        out << at << "play button enabled against its caption\n";
    }
    if (TimedSlot < -1 || TimedSlot >= SlotCount) out << "TimedSlot " << TimedSlot << "\n";
    // The delay moves in steps of a tenth of a second, so it stays a multiple of 100 ms.
    if (LoopDelayMs < LoopDelayMinMs || LoopDelayMs > LoopDelayMaxMs || LoopDelayMs % 100 != 0)
      out << "LoopDelayMs " << LoopDelayMs << "\n";
    for (TMenuItem* item : {w.Clear1, w.Exit1, w.Config1})
      if (item->Enabled() == locked) out << item->Caption() << " enabled against the lock\n";
    return out.str();
  }

  std::mt19937_64 rng_;
  // Holds the whole run, not just the last steps, because a failure prints the full trail.
  std::vector<std::string> log_;
  std::vector<std::string> vanishing_;
  int files_ = 0;
};

TEST_F(RandomOperator, KeepsTheSlotTableConsistent) {
  const uint64_t seed = EnvNumber("JINGLER_OPERATOR_SEED", std::random_device{}());
  const uint64_t actions = EnvNumber("JINGLER_OPERATOR_ACTIONS", 3000);
  std::printf("random operator: seed %llu (JINGLER_OPERATOR_SEED=%llu replays it), %llu actions\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(actions));
  rng_.seed(seed);
  for (uint64_t n = 0; n < actions; ++n) {
    Act();
    // After a failed ASSERT in a helper the step is incomplete, so the table is not examined and
    // the run stops here.
    const std::string broken = HasFatalFailure() ? "a step failed" : Broken();
    if (broken.empty()) continue;
    std::ostringstream trail;
    for (size_t k = 0; k < log_.size(); ++k) trail << "  " << log_[k] << "\n";
    FAIL() << "after action " << n + 1 << " of seed " << seed << ":\n"
           << broken << "actions (JINGLER_OPERATOR_SEED=" << seed << "):\n"
           << trail.str();
  }
  // Reached only when every action passed; a failure has printed its trail already.
  if (EnvNumber("JINGLER_OPERATOR_TRACE", 0) != 0)
    for (const std::string& line : log_) std::printf("%s\n", line.c_str());
}

}  // namespace
