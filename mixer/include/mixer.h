// The Jingler mixer library: up to eight channels of in-memory waves mixed
// onto one audio output.
//
// The records are packed little-endian and laid out byte for byte as the
// program hands them over; the eleven Mix* calls are the whole interface the
// program uses. The host-side calls at the end are for the program's shell,
// tests and tools.
//
// Thread contracts, in fixed words:
//   "UI thread"   - call only from the thread that made the first Mix* call.
//   "any thread"  - safe from any thread at any time.
// No call ever blocks on the audio thread for longer than a few instructions,
// and the audio thread never calls back into host code. Nor do the load
// threads (MixBeginLoad): they read files and touch no session, and what a
// load yields reaches the host on the UI thread, through the load sink.
// MixOpenWave reads the file on the calling thread and can hold it for
// seconds; MixBeginLoad never waits for the disk.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "WindowMessages.h"

#pragma pack(push, 1)

// One play request. The caller fills Size (18).
struct PlayParams {
  uint16_t Size;       // 18
  uint16_t Session;    // session handle
  int16_t Channel;     // 0 to 7
  uint32_t Wave;       // wave handle, 0 = none
  uint16_t NotifyWnd;  // window that gets WaveDoneMessage, 0 = none
  uint32_t Flags;      // PlayClearQueue, PlayLruChannel, PlayHighPriority
  uint16_t Loops;      // 0 = once, 0xFFFF = until flushed, n = n more times
};

// Format of a new session. The caller fills Size (10).
struct MixerConfig {
  uint16_t Size;          // 10
  uint32_t Flags;         // ConfigChannels, ConfigSamplingRate
  uint16_t Channels;      // 1 mono, 2 stereo
  uint16_t SamplingRate;  // 11, 22 or 44 (kHz)
};

// What MixGetInfo reports. The caller fills Size (20).
struct MixerInfo {
  uint16_t Size;  // 20
  uint8_t VersionMajor;
  uint8_t VersionMinor;
  char Date[12];     // build date as "Mmm dd yyyy", zero-terminated
  uint32_t Formats;  // bit mask of MixFormat* values served
};

#pragma pack(pop)

static_assert(std::endian::native == std::endian::little, "the packed records are little-endian");
static_assert(sizeof(PlayParams) == 18);
static_assert(offsetof(PlayParams, Session) == 2);
static_assert(offsetof(PlayParams, Channel) == 4);
static_assert(offsetof(PlayParams, Wave) == 6);
static_assert(offsetof(PlayParams, NotifyWnd) == 10);
static_assert(offsetof(PlayParams, Flags) == 12);
static_assert(offsetof(PlayParams, Loops) == 16);
static_assert(sizeof(MixerConfig) == 10);
static_assert(offsetof(MixerConfig, Flags) == 2);
static_assert(offsetof(MixerConfig, Channels) == 6);
static_assert(offsetof(MixerConfig, SamplingRate) == 8);
static_assert(sizeof(MixerInfo) == 20);
static_assert(offsetof(MixerInfo, VersionMajor) == 2);
static_assert(offsetof(MixerInfo, VersionMinor) == 3);
static_assert(offsetof(MixerInfo, Date) == 4);
static_assert(offsetof(MixerInfo, Formats) == 16);

using MixSessionHandle = uint16_t;  // 0 = none
using MixWaveHandle = uint32_t;     // 0 = none
using MixWindowHandle = uint16_t;   // 0 = none

// PlayParams.Flags
inline constexpr uint32_t PlayClearQueue = 1;    // drop the channel's play and queue first
inline constexpr uint32_t PlayLruChannel = 2;    // use the least recently used channel
inline constexpr uint32_t PlayHighPriority = 4;  // start in the next buffer mixed
// MixOpenWave flags
inline constexpr uint32_t OpenFromFile = 1;
// MixOpenChannel flags
inline constexpr uint32_t OpenAllChannels = 1;
// MixCloseChannel / MixFlushChannel flags
inline constexpr uint32_t AllChannels = 1;
inline constexpr uint32_t NoRemix = 2;
// MixerConfig.Flags
inline constexpr uint32_t ConfigChannels = 1;
inline constexpr uint32_t ConfigSamplingRate = 2;

inline constexpr int MixChannelCount = 8;

// MixerInfo.Formats bits: the session formats served.
inline constexpr uint32_t MixFormat11kMono = 1u << 0;
inline constexpr uint32_t MixFormat11kStereo = 1u << 1;
inline constexpr uint32_t MixFormat22kMono = 1u << 2;
inline constexpr uint32_t MixFormat22kStereo = 1u << 3;
inline constexpr uint32_t MixFormat44kMono = 1u << 4;
inline constexpr uint32_t MixFormat44kStereo = 1u << 5;

// ---------------------------------------------------------------------------
// The eleven calls. Results: 0 = done, non-zero = refused (the handle calls
// return the handle, 0 = failed). A session or wave of 0, or a handle that is
// unknown or closed, makes any call do nothing.

// Opens a new session in the format the record asks for and returns its
// handle (never 0 on success, never reused within a run), 0 on failure. A
// field that is not flagged, or flagged but 0 or unknown, takes the value of
// the session configured before (11 kHz mono before any). UI thread.
MixSessionHandle MixConfigureInit(const MixerConfig* config);

// active 1: the output runs (opening the device if needed); 0: the output
// stops and the device is released, plays keep their place. UI thread.
uint16_t MixActivate(MixSessionHandle session, uint16_t active);

// Opens channel `channel`, or 0-7 with OpenAllChannels. UI thread.
uint16_t MixOpenChannel(MixSessionHandle session, int16_t channel, uint32_t flags);

// Closes channel `channel`, or all with AllChannels; what sounds there is cut
// with a short ramp and posts no notice. UI thread.
uint16_t MixCloseChannel(MixSessionHandle session, int16_t channel, uint32_t flags);

// Cuts everything, releases the session's waves and its output. Later calls
// with the handle do nothing. UI thread.
uint16_t MixCloseSession(MixSessionHandle session);

// Loads the wave file at `path` (UTF-8, with OpenFromFile) into memory,
// converted once to the session's rate and channel count. Returns its handle,
// or 0 when the file cannot be used (MixLastOpenError tells why). `instance`
// is unused. UI thread.
MixWaveHandle MixOpenWave(MixSessionHandle session, const char* path, uint16_t instance,
                          uint32_t flags);

// Releases a wave; a play or queued play of it is cut first. After the call
// the audio thread never touches its memory. UI thread.
uint16_t MixFreeWave(MixSessionHandle session, MixWaveHandle wave);

// Starts or queues a play; the record is copied at the call. Refused (nothing
// sounds, no notice) for wave 0, an unknown wave, another session's wave, a
// closed channel, or a full queue: a channel holds 64 plays, the sounding
// one included, and a play that could find its queue full is refused here
// rather than dropped later (with PlayLruChannel, when any open channel's
// queue could be full; PlayClearQueue plays always fit). A result of 0
// means the play will sound. UI thread.
uint16_t MixPlay(const PlayParams* params);

// Silences channel `channel`, or all with AllChannels, with a short ramp;
// plays cut this way post no notice. NoRemix lets audio already handed to the
// device play out. UI thread.
uint16_t MixFlushChannel(MixSessionHandle session, int16_t channel, uint32_t flags);

// Does pending work: delivers the end-of-play notices that are waiting
// (background loads land in MixDeliverNotices alone). UI thread.
uint16_t MixPump();

// Fills the record (Size must be 20) and returns 0; non-zero otherwise.
// Any thread.
uint16_t MixGetInfo(MixerInfo* info);

// ---------------------------------------------------------------------------
// Host-side calls (not used by the program's forms).

enum class MixOutputKind {
  Device,   // the desktop's audio device; runs silently in real time while
            // there is none, and picks it up again once it opens
  Silent,   // no sound, but plays advance in real time and notices come on time
  Offline,  // rendered on demand by MixRenderOffline, exactly as a device gets it
};

// The output that sessions configured from now on use. Default: Device. UI thread.
void MixSetOutputKind(MixOutputKind kind);

// Sets, where the operator has not, what the outputs' sound libraries read
// from the environment (the sound server's share of SDL's buffering).
// Without it they keep their own defaults. Call on the process's first
// thread before it starts any other, since changing the environment while
// another thread reads it can crash that thread; no later call changes it.
void MixPrepareEnvironment();

// The output a session really runs on (Silent while the device is missing).
// UI thread.
MixOutputKind MixSessionOutputKind(MixSessionHandle session);

// Rate in Hz and channel count of a session; false for an unknown one. UI thread.
bool MixSessionFormat(MixSessionHandle session, uint32_t* rate, uint16_t* channels);

// Frames of one output buffer: the device's period, or the offline/silent
// block size. UI thread.
uint32_t MixSessionBufferFrames(MixSessionHandle session);

// For an Offline session: mixes `frames` frames into `out` (interleaved,
// session channel count, 16-bit), exactly the samples a device would get, and
// records the notices they cause. Returns the frames written (0 when the
// session is not Offline or not active). UI thread.
size_t MixRenderOffline(MixSessionHandle session, int16_t* out, size_t frames);

// Frames of a loaded wave (at the session rate); 0 for an unknown one. UI thread.
uint32_t MixWaveFrames(MixSessionHandle session, MixWaveHandle wave);

// What channel `channel` (0-7) of a session sounds: the wave of its current
// play (0 while idle) and the next frame of that play's current pass (a loop
// starts each pass at 0). The audio thread publishes both once per buffer it
// mixes, without locks, so the figures trail the sound by at most a buffer.
// False, leaving the outputs alone, for an unknown session or channel.
// UI thread.
bool MixChannelProgress(MixSessionHandle session, int channel, MixWaveHandle* wave,
                        uint32_t* position);

// Why the last MixOpenWave on this thread failed, in words an operator
// understands ("" after a success). UI thread.
const char* MixLastOpenError();

// One kind of sound file that MixOpenWave reads, in the decoder's words.
struct MixFileKind {
  const char* Name;        // "AIFF (Apple/SGI)"
  const char* Extensions;  // the usual ones, without dots: "aiff;aif;aifc"
};

// Every kind of sound file MixOpenWave reads, in the decoder's order;
// `count` receives how many. The array and its texts live for the whole run.
// Any thread.
const MixFileKind* MixReadableFileKinds(size_t* count);

// Receives end-of-play notices, on the UI thread, in order. `context` is
// passed back. Pass nullptr to stop delivery. No notice is lost: each play
// that ends with a window posts exactly one. When more end than wait to be
// delivered (256) before the host takes them, the rest are counted per
// window and delivered after the waiting ones, grouped by window, so only
// their order across windows is lost. UI thread.
using MixNoticeSink = void (*)(void* context, MixWindowHandle window, uint16_t message);
void MixSetNoticeSink(MixNoticeSink sink, void* context);

// A file descriptor that becomes readable when notices are waiting or the
// sound output was lost or found again; the host watches it and calls
// MixDeliverNotices (and reads MixNoSoundOutput) on the UI thread. Stays
// valid for the whole run. Any thread.
int MixNoticeFd();

// Delivers the waiting notices to the sink, as MixPump does, and lands the
// background loads that have ended, telling the load sink. A session that
// had no sound server at first moves to one that answers now. UI thread.
void MixDeliverNotices();

// True while an active session meant for the audio device has none (the
// sound server has gone, or never came): it plays on silently in real time
// and tries the device again about once a second, so nothing is heard now.
// False as soon as sound goes out again, and for sessions that are silent or
// offline by choice. UI thread.
bool MixNoSoundOutput();

// ---------------------------------------------------------------------------
// Loading in the background. A load reads a wave file as MixOpenWave does,
// but on threads of its own, so the calling thread never waits for a disk.
// Its wave joins its session only on the UI thread, inside
// MixDeliverNotices, just before the load sink hears of it; until then
// nothing can play it. MixPump lands none: it runs inside the program's own
// handlers, and a load changes what the program holds only between them.
// A load that is cancelled, or whose session closes first (MixCloseSession
// cancels the session's loads), never lands and is never told. The notice
// fd becomes readable when a load ends.

using MixLoadHandle = uint32_t;  // 0 = none

// How a load ended, as the load sink is told. The record and its text live
// for the call only.
struct MixLoadEnd {
  MixLoadHandle Load;
  MixSessionHandle Session;
  MixWaveHandle Wave;  // the loaded wave, now one of Session's; 0 when it failed
  const char* Error;   // why it failed, as MixLastOpenError words it; "" after a success
};

// Starts loading the wave file at `path` (UTF-8, with OpenFromFile) for
// `session`, in the session's format, and returns at once with the load's
// handle (never 0 on success, never reused within a run), or 0 when no load
// can start (MixLastOpenError tells why). Each load started ends in exactly
// one call of the load sink, unless it is cancelled first. `flags` as for
// MixOpenWave. UI thread.
MixLoadHandle MixBeginLoad(MixSessionHandle session, const char* path, uint32_t flags);

// Cancels a load that has not been told yet: its wave never lands, and the
// sink never hears of it, even when its work has already ended. Returns at
// once; the load's threads stop within one block of the loader's (a few
// milliseconds) and are reaped later (MixEndLoads waits for them). Refused
// for a load that is unknown, told already or cancelled. UI thread.
uint16_t MixCancelLoad(MixLoadHandle load);

// How far a load has got: `done` of `total` bytes of its file read. False,
// leaving both alone, before the file's size is known, and for a load that
// has been told, cancelled or is unknown. UI thread.
bool MixLoadProgress(MixLoadHandle load, uint64_t* done, uint64_t* total);

// Receives the ends of loads, on the UI thread, one call per load. `context`
// is passed back. The sink may begin and cancel loads and make any other
// call; a load that ended while none was set still lands, untold. UI thread.
using MixLoadSink = void (*)(void* context, const MixLoadEnd* end);
void MixSetLoadSink(MixLoadSink sink, void* context);

// Cancels every load and returns once no thread of any load runs, nor of
// the library's freeing of released waves' memory (which runs off the
// calling thread: giving back a large wave takes tens of milliseconds): for
// the end of the run. It waits as long as the loader takes to see a cancel,
// a few milliseconds, and as the memory takes to go. UI thread.
void MixEndLoads();

// ---------------------------------------------------------------------------
// Levels, fades and meters.
//
// Every play sounds at its wave's level times its channel's level, and the
// sum at the session's master level; the sum then saturates to 16 bits as
// before. Levels are in dB from MixLevelMin to MixLevelMax, plus off: a
// level below MixLevelMin (MixLevelOff, say) is silence, one above
// MixLevelMax is taken as MixLevelMax, and NaN is refused. Everything
// starts at 0 dB, where the samples pass exactly as they would without
// levels: a session that never sets one mixes bit for bit as before.
//
// A change of level ramps linearly in amplitude over 10 ms (on every output,
// the offline one included), so it never clicks or zippers; what does not
// sound yet takes the new level at once. Like the eleven calls, these go to
// the renderer in order with them and take effect at the start of the next
// buffer mixed.
//
// Fades are linear in dB: a fade over T from level A to level B moves by
// the same number of dB in each part of T, which the ear hears as an even
// fall in loudness (a fade linear in amplitude hangs at first and drops off
// at the end). A fade to silence runs down to MixLevelMin and on to
// silence over its last few frames; at its end the channel is cut and its
// queue dropped, as MixFlushChannel cuts it: the cut plays post no WaveDoneMessage, and a play
// that ends by itself before then posts its notice as always. The channel
// is then at the level it had before the fade again, for its next play.
// A play with PlayClearQueue on a fading channel ends the fade: it starts
// at the channel's set level (for a fade to a level: the level the fade
// was going to), and what it replaces is cut from where the fade had got to.
// MixFlushChannel and MixCloseChannel end fades the same way.

inline constexpr float MixLevelMin = -60.0f;  // dB
inline constexpr float MixLevelMax = 12.0f;   // dB
inline constexpr float MixLevelOff = -std::numeric_limits<float>::infinity();

// The level of wave `wave`: of every play of it, the ones sounding or queued
// now included (those sounding move over the 10 ms ramp). A wave starts at
// 0 dB. UI thread.
uint16_t MixSetWaveLevel(MixSessionHandle session, MixWaveHandle wave, float db);

// The level of channel `channel`, or of all with AllChannels; ends a fade
// under way there. UI thread.
uint16_t MixSetChannelLevel(MixSessionHandle session, int16_t channel, uint32_t flags, float db);

// The level of the session's whole mix, before the limiter and saturation.
// UI thread.
uint16_t MixSetMasterLevel(MixSessionHandle session, float db);

// Fades channel `channel` (or every channel, with AllChannels) from where
// its level is to `db` over `ms` milliseconds (0: over the 10 ms ramp, or
// for off a cut). A channel that does not sound when the fade arrives is
// left as it is. A fade to a level leaves the channel at that level. UI
// thread.
uint16_t MixFadeChannel(MixSessionHandle session, int16_t channel, uint32_t flags, float db,
                        uint32_t ms);

// Stops channel `channel` alone: what sounds there is cut with the short
// ramp of MixFlushChannel and its queue dropped, without notices; the other
// channels play on. UI thread.
uint16_t MixStopChannel(MixSessionHandle session, int16_t channel);

// The master limiter, off (0) by default; see the note below. Switched on,
// it keeps every sample of the mix at or under -1 dBFS by turning the whole
// mix down where it would go over; it adds no latency. Switched off while
// it turns down, it returns to unity over 10 ms; while off the samples pass
// exactly. UI thread.
//
// It has no look-ahead: the gain drops at once on the first frame over the
// ceiling (only that first rise is flattened), is held for 20 ms and then
// recovers with a time constant of 150 ms, so a steady loud mix is scaled
// rather than clipped.
uint16_t MixSetLimiter(MixSessionHandle session, uint16_t on);

// What the meters show. Peaks are linear, 1 = full scale (0 dBFS); the
// master's may exceed 1, since it is taken before saturation.
struct MixMeters {
  float Channel[MixChannelCount];  // each channel's peak, after its level
  float Master;                    // the mix's peak, after the master level, before the limiter
  float LimiterGain;               // the lowest gain the limiter applied, 1 = none
  uint8_t Fading;                  // bit c: channel c is fading
};

// Fills `meters` with the peaks of the last buffer rendered and returns
// true; false, leaving it alone, for an unknown session. The renderer
// publishes them once per buffer as atomics; reading them takes no lock and
// never wakes the renderer, and while nothing sounds they read 0 (limiter
// gain 1) and cost nothing. The renderer measures the peaks only while they
// are read, until a second of sound after the last read: a meter read
// after a longer pause reads 0, and from the next buffer on the peaks.
// UI thread.
bool MixReadMeters(MixSessionHandle session, MixMeters* meters);

// ---------------------------------------------------------------------------
// Output devices and the cue output.
//
// A session meant for the device plays on the sound server's default
// playback device until another is chosen. A device is named by its stable
// name: PulseAudio's sink name ("alsa_output.usb-..."), which stays the same
// from run to run and is what a board keeps, or SDL's device name under the
// SDL fallback. The outputs learn the devices themselves, on their own
// threads, from the server's list and its events as devices come and go,
// and publish them as data: none of these calls waits for the server. The
// notice fd becomes readable when the list changes and when a session's
// output falls back to the default or returns to its chosen device.
//
// The cue output pre-listens: a second output of the session, on a device
// of its own (or the same), with a mix of its own that reads the session's
// waves. It never blocks or delays the main output, and the main output
// hears nothing of it. None is chosen at first; while none is, or nothing
// cues, it holds no stream open and costs nothing. MixFlushChannel with
// AllChannels cuts what cues as well.

// One playback device. The texts live until the next MixOutputDevices.
struct MixOutputDevice {
  const char* Name;         // stable: what MixSetOutputDevice takes
  const char* Description;  // in the server's words: "USB Audio Analog Stereo"
};

// The playback devices an output of this run has last learnt of, in the
// server's order; `count` receives how many (0 before an output has heard
// from a server). The array stays valid until the next call. UI thread.
const MixOutputDevice* MixOutputDevices(size_t* count);

// Grows by one each time that list changes; 0 while nothing is known.
// Any thread.
uint32_t MixOutputDevicesVersion();

// Chooses the device of the session's output by stable name; "" or nullptr
// for the server's default. While sound plays, the stream moves there with a
// gap under 50 ms; nothing restarts or repeats. A device that is not there,
// or goes away, is stood in for by the default, and the output moves back
// to it when it returns. Kept across MixActivate; the silent and offline
// outputs keep nothing. Refused for an unknown session. UI thread.
uint16_t MixSetOutputDevice(MixSessionHandle session, const char* name);

// True while the device chosen for the session's output is not there and
// it plays on the default instead (false while nothing is known). UI thread.
bool MixOutputDeviceFallenBack(MixSessionHandle session);

// The session's cue output: on device `name` ("" for the server's default),
// or none with nullptr, which cuts what cues and ends that output. Refused
// for an unknown session. UI thread.
uint16_t MixSetCueDevice(MixSessionHandle session, const char* name);

// As MixOutputDeviceFallenBack, for the cue output. UI thread.
bool MixCueDeviceFallenBack(MixSessionHandle session);

// Plays wave `wave` from its start, once, at its level (MixSetWaveLevel),
// on the cue output alone, replacing what cued; wave 0 cuts what cues.
// Refused while no cue output is chosen, and for a wave of another
// session. UI thread.
uint16_t MixCue(MixSessionHandle session, MixWaveHandle wave);

// The wave that cues now; 0 once it has played out, was cut, or for an
// unknown session. UI thread.
MixWaveHandle MixCueWave(MixSessionHandle session);
