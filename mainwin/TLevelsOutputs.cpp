// The Levels window's outputs: a PFL button under each slot's column, the
// "Output" and "Cue output" choices, and the line that says when a chosen
// device is not there or the cue shares the output's device.
#include "TLevels.h"

#include <algorithm>

#include "OutputChoice.h"

namespace {

// Design pixels, below the columns.
constexpr int ColumnLeft = 8;
constexpr int ColumnWidth = 62;
constexpr int PflGap = 4;
constexpr int ChoiceGap = 10;
constexpr int ChoiceWidth = 200;
constexpr int LabelWidth = 72;
constexpr int RowHeight = 24;
constexpr int PflIntervalMs = 100;

constexpr const char* DefaultItem = "Default";
constexpr const char* NoneItem = "None";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The items for the devices known now, a chosen one that is not among them
// kept at the end so that the choice shows as made.
void ListDevices(const std::string& chosen, std::vector<std::string>& items,
                 std::vector<std::string>& names) {
  bool listed = chosen.empty();
  for (const PlaybackDevice& device : PlaybackDevices()) {
    items.push_back(device.Description.empty() ? device.Name : device.Description);
    names.push_back(device.Name);
    listed |= device.Name == chosen;
  }
  if (!listed) {
    items.push_back(chosen + " (not there)");
    names.push_back(chosen);
  }
}

int IndexOf(const std::vector<std::string>& items, const std::string& text) {
  const auto it = std::find(items.begin(), items.end(), text);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

}  // namespace

void TLevels::BuildOutputs() {
  const int pflTop = ClientHeight() - PflGap;
  for (int k = 0; k < SlotCount; ++k) {
    LevelColumn& c = Columns[k];
    const std::string name = "Slot " + std::to_string(k + 1);
    c.Pfl = new TButton(this);
    c.Pfl->SetName("Pfl" + std::to_string(k));
    c.Pfl->SetTag(k);
    c.Pfl->SetBounds(ColumnLeft + k * ColumnWidth, pflTop, 56, 25);
    c.Pfl->SetCaption("PFL");
    c.Pfl->SetAccessibleName(name + " PFL");
    c.Pfl->SetHint("Pre-listen to " + name + " from its start on the cue output; again: stop");
    c.Pfl->OnClick = [this](TObject* s) { PflClick(s); };
  }
  const int choiceTop = pflTop + 25 + ChoiceGap;
  const auto label = [this, choiceTop](const char* name, const char* caption, int x) {
    auto* text = new TLabel(this);
    text->SetName(name);
    text->SetAutoSize(false);
    text->SetBounds(x, choiceTop + 3, LabelWidth, 16);
    text->SetCaption(caption);
  };
  label("OutputLabel", "Output", ColumnLeft);
  Output = new TComboBox(this);
  Output->SetName("Output");
  Output->SetBounds(ColumnLeft + LabelWidth, choiceTop, ChoiceWidth, RowHeight);
  Output->SetMaxLength(static_cast<int>(MaxDeviceNameBytes));
  Output->SetAccessibleName("Output device");
  Output->SetHint("The device the show's sound goes out on");
  Output->SetAccessibleDescription(Output->Hint());
  Output->OnChange = [this](TObject* s) { OutputChange(s); };

  const int cueX = ColumnLeft + LabelWidth + ChoiceWidth + ChoiceGap;
  label("CueOutputLabel", "Cue output", cueX);
  CueOutput = new TComboBox(this);
  CueOutput->SetName("CueOutput");
  CueOutput->SetBounds(cueX + LabelWidth, choiceTop, ChoiceWidth, RowHeight);
  CueOutput->SetMaxLength(static_cast<int>(MaxDeviceNameBytes));
  CueOutput->SetAccessibleName("Cue output device");
  CueOutput->SetHint("The device PFL plays on, for pre-listening; None: no PFL");
  CueOutput->SetAccessibleDescription(CueOutput->Hint());
  CueOutput->OnChange = [this](TObject* s) { CueOutputChange(s); };

  OutputStatus = new TLabel(this);
  OutputStatus->SetName("OutputStatus");
  OutputStatus->SetAutoSize(false);
  OutputStatus->SetBounds(ColumnLeft, choiceTop + RowHeight + 6, ClientWidth() - 2 * ColumnLeft,
                          16);

  PflTimer = new TTimer(this);
  PflTimer->SetName("PflTimer");
  PflTimer->SetInterval(0);
  PflTimer->OnTimer = [this](TObject* s) { PflTimerTimer(s); };

  SetClientSize(ClientWidth(), choiceTop + RowHeight + 6 + 16 + 8);
}

void TLevels::ShowOutputs() {
  // Every wake of the mixer's notice fd comes here (each end of a play):
  // the lists are rebuilt only when the devices or the choices changed, so
  // that an open list is left alone.
  const std::string shown = OutputDevice() + '\n' + (CueOutputOn() ? "1" : "0") + CueDevice();
  if (devicesShown_ != PlaybackDevicesVersion() || choicesShown_ != shown) {
    ShowDeviceLists();
    choicesShown_ = shown;
  }
  ShowStatusLine();
  ShowPfl();
}

void TLevels::ShowDeviceLists() {
  std::vector<std::string> items{DefaultItem};
  outputNames_ = {""};
  ListDevices(OutputDevice(), items, outputNames_);
  Output->SetItems(items);
  const auto shown = std::find(outputNames_.begin(), outputNames_.end(), OutputDevice());
  Output->SetText(items[static_cast<size_t>(shown - outputNames_.begin())]);

  std::vector<std::string> cueItems{NoneItem, DefaultItem};
  cueNames_ = {"", ""};
  ListDevices(CueOutputOn() ? CueDevice() : std::string(), cueItems, cueNames_);
  CueOutput->SetItems(cueItems);
  if (!CueOutputOn()) {
    CueOutput->SetText(NoneItem);
  } else {
    const auto cue = std::find(cueNames_.begin() + 1, cueNames_.end(), CueDevice());
    CueOutput->SetText(cueItems[static_cast<size_t>(cue - cueNames_.begin())]);
  }
  devicesShown_ = PlaybackDevicesVersion();
}

void TLevels::ShowStatusLine() {
  std::string status;
  if (OutputDeviceFallenBack())
    status = "Output: " + Quoted(DeviceDescription(OutputDevice())) +
             " is not there; the default device plays.";
  if (CueDeviceFallenBack()) {
    if (!status.empty()) status += " ";
    status += "Cue output: " + Quoted(DeviceDescription(CueDevice())) +
              " is not there; the default device plays.";
  }
  if (status.empty() && CueSharesOutputDevice())
    status = "The cue output is the output's own device: PFL is heard in the house.";
  OutputStatus->SetCaption(status);
}

void TLevels::OutputChange(TObject*) {
  // Typed text that names no item changes nothing.
  const int item = IndexOf(Output->Items(), Output->Text());
  if (item < 0) return;
  ChooseOutputDevice(outputNames_[static_cast<size_t>(item)]);
}

void TLevels::CueOutputChange(TObject*) {
  const int item = IndexOf(CueOutput->Items(), CueOutput->Text());
  if (item < 0) return;
  ChooseCueDevice(item != 0, cueNames_[static_cast<size_t>(item)]);
  ShowPfl();
}

void TLevels::PflClick(TObject* Sender) {
  const int k = ColumnOf(Sender);
  if (k < 0 || k >= SlotCount) return;
  TogglePfl(k);
  ShowPfl();
}

void TLevels::PflTimerTimer(TObject*) { ShowPfl(); }

void TLevels::ShowPfl() {
  const int cueing = PflSlot();
  for (int k = 0; k < SlotCount; ++k) {
    TButton* pfl = Columns[k].Pfl;
    pfl->SetEnabled(CueOutputOn());
    pfl->SetCaption(k == cueing ? "PFL on" : "PFL");
  }
  // Only while a PFL plays: its end shows within a tenth of a second.
  PflTimer->SetInterval(cueing >= 0 ? PflIntervalMs : 0);
}
