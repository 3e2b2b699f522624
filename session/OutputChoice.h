// The operator's choice of output devices: the device the sound goes out on
// ("" for the sound server's default) and the cue output for pre-listening
// (none, the default, or a device), kept for the whole run by the devices'
// stable names and handed to each mixer session in force; and the PFL of a
// slot, which plays its sound from the start on the cue output only, at the
// slot's level.
//
// A name the session is handed plays there when the device is there, and
// on the default while it is not (the mixer says so on stderr and the
// FallenBack calls tell the window). Names come from boards and remote
// commands: they are checked here (DeviceNameUsable) before they reach the
// mixer.
//
// All routines: UI thread. None waits for the sound server: the device
// list is what the outputs last published.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DeviceName.h"

struct PlaybackDevice {
  std::string Name;         // stable: what a board keeps
  std::string Description;  // what the operator reads
};

// The devices the outputs know of now, in the server's order (without the
// default, which the window lists first), and a number that changes with
// the list.
std::vector<PlaybackDevice> PlaybackDevices();
uint32_t PlaybackDevicesVersion();
// The description of device `name`, or the name itself when it is unknown.
std::string DeviceDescription(const std::string& name);

// The main output's device; "" = the default. Refused (false) for a name
// that is not usable.
bool ChooseOutputDevice(const std::string& name);
const std::string& OutputDevice();
// True while the chosen main device is not there.
bool OutputDeviceFallenBack();

// The cue output: `on` false for none; else on `name` ("" = the default).
// Turning it off ends a PFL. False for a name that is not usable.
bool ChooseCueDevice(bool on, const std::string& name);
bool CueOutputOn();
const std::string& CueDevice();
bool CueDeviceFallenBack();
// True when the cue output is on and names the main output's device.
bool CueSharesOutputDevice();

// PFL of slot `slot`: starts its sound from the start on the cue output
// (stopping another PFL), or stops it when it is the one that cues. False
// when it does not cue afterwards (no cue output, no sound, or stopped).
bool TogglePfl(int slot);
// Ends the PFL, if any.
void StopPfl();
// The slot whose sound cues now, -1 for none (ended by itself, stopped, or
// the slot's sound replaced).
int PflSlot();

// Both choices back to their defaults (the default device, no cue output),
// without a word to the mixer: for the start of the run and for tests.
void ResetOutputChoices();
// Hands both choices to the session in force. For the places a session
// opens.
void ApplyOutputChoices();

// `changed` runs after every change of a choice made through the routines
// above, whoever made it (a board, a remote command). One watcher; an empty
// function removes it.
void WatchOutputChoices(std::function<void()> changed);
