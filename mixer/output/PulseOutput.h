// The desktop's sound server through libpulse's asynchronous API: PipeWire
// desktops serve it through pipewire-pulse. One threaded main loop of the
// output's own does everything: it connects, opens a playback stream when
// something sounds, mixes each piece the server asks for just in time, and
// closes the stream again half a second after the last sound. A command
// while the stream plays is heard a few milliseconds after it comes, not
// behind the buffer: the part of the buffer not yet played is rendered again
// with it and written over the old (where the server takes rewrites). While there
// is no server, or it has stopped answering, the same thread renders on a
// silent real-time clock and connects afresh about once a second; a sound
// that was going on fades back in once the stream plays again.
//
// Threads: see the glossary in AudioOutput.h. The loop thread is this
// output's renderer and runs every state function; the UI thread only
// starts and stops the loop and wakes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "AudioOutput.h"
#include "DeviceChoice.h"

namespace mixcore {

class PulseOutput final : public AudioOutput {
 public:
  // `healthFd`: an eventfd written when the output goes missing or plays
  // again; -1 for none.
  PulseOutput(MixEngine& engine, uint32_t rate, uint16_t channels, int healthFd);
  ~PulseOutput() override;

  // Starts the loop thread and the first connection; never waits on the
  // server. False only when the loop thread cannot be made.
  bool Start(const char** error) override;
  // Ends the loop thread without a word to the server: returns at once,
  // hung server or not.
  void Stop() override;
  MixOutputKind Kind() const override;
  // The server's buffer as the stream asks for it now, in frames.
  uint32_t BufferFrames() const override;
  bool HasOwnThread() const override { return true; }
  void Wake() override;
  bool Sleeping() const override;
  bool MissingDevice() const override;
  // A running stream moves to the device (see PulseSinkFollower).
  void ChooseDevice(const std::string& name) override;
  void SetReportName(const char* name) override { choice_.SetLabel(name); }
  bool DeviceFallenBack() const override { return choice_.FallenBack(); }

  // Any thread. True when a server of the PulseAudio protocol takes a
  // connection: its socket accepts one (a stopped server's too), or the
  // server is named by an address this check cannot try. Never waits.
  static bool ServerAnswers();
  // Any thread. The latency the streams of this run ask for, in
  // microseconds: 10 ms at first, grown on each underflow the server
  // reports during steady playback, never shrunk.
  static uint32_t LatencyTargetUs();
  // Tests only: the target goes back to where a run starts.
  static void ResetLatencyForTest();
  // Tests only: the loop thread sleeps `ms` before it answers the server's
  // next request, as a starved client would.
  static void StallForTest(uint32_t ms);

 private:
  struct Loop;  // the libpulse objects and the loop thread's state; made by Start

  MixEngine& engine_;
  const uint32_t rate_;
  const uint16_t channels_;
  const int healthFd_;
  std::unique_ptr<Loop> loop_;
  std::atomic<bool> missing_{false};
  std::atomic<bool> sleeping_{false};
  std::atomic<bool> rewriting_{false};  // the stream takes rewrites: wake for each command
  std::atomic<uint32_t> bufferFrames_;
  DeviceChoice choice_;
};

// Whether a session meant for the device gets the sound server's own output
// (PulseOutput): when the operator names no SDL driver (SDL_AUDIODRIVER) and
// a PulseAudio-protocol server takes connections. Else SDL's. Never waits.
bool UseSoundServerOutput();

}  // namespace mixcore
