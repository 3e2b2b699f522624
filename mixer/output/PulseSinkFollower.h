// Keeps a PulseOutput's stream on the device the operator chose: the sink a
// new stream connects to, the move of a playing stream when the choice
// changes (pa_context_move_sink_input_by_name, which the server makes
// without restarting the stream), the fall back to the server's default while the
// chosen sink is not there, and the move back once it returns. The server's
// sinks come from the PulseDevices it owns.
//
// Threads: the loop thread, with the loop's lock held, outside Render,
// like PulseDevices; only the DeviceChoice it reads is shared.
#pragma once

#include <string>

#include "DeviceChoice.h"
#include "PulseDevices.h"

struct pa_context;  // libpulse's, opaque
struct pa_stream;

namespace mixcore {

class PulseSinkFollower {
 public:
  // `step` is called (with `context`) when something came that the output
  // should act on: the sinks changed, a move ended. `notifyFd` is written
  // when the device list or the fallback changes.
  PulseSinkFollower(DeviceChoice& choice, int notifyFd, PulseDevices::Changed step, void* context)
      : choice_(choice),
        notifyFd_(notifyFd),
        step_(step),
        stepContext_(context),
        devices_(notifyFd, step, context) {}

  void Attach(pa_context* context) { devices_.Attach(context); }
  void Detach();

  // True when a new stream may connect: nothing is chosen, or the sinks are
  // known, so that a chosen sink that is not there is not asked for.
  bool ReadyToOpen();
  // The sink a new stream connects to: null for the server's default.
  const char* SinkToOpen();
  // After each step of the output: tells whether the chosen sink is there
  // and moves `stream` (null: none plays) to where it belongs.
  void Follow(pa_stream* stream);
  // The stream is about to go: a move under way is forgotten.
  void StreamDropped();

 private:
  // Takes a new choice from the UI thread.
  void Refresh();
  static void Moved(pa_context* context, int success, void* self);

  DeviceChoice& choice_;
  const int notifyFd_;
  const PulseDevices::Changed step_;
  void* const stepContext_;
  PulseDevices devices_;
  std::string chosen_;
  bool toDefault_ = false;       // "Default" was chosen while a stream played elsewhere
  pa_stream* moving_ = nullptr;  // the stream a move is under way for
  std::string movingTo_;
  std::string refused_;     // the sink a move was last refused to, until the sinks change
  uint32_t refusedAt_ = 0;  // the list's version then
};

}  // namespace mixcore
