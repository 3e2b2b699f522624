// The sound server's playback devices (sinks) and its default one, as a
// PulseOutput's connection learns them: asked for once the context is ready,
// and again on each of the server's sink and server events, so the list
// follows devices as they come and go. Every answer arrives on the loop
// thread; each complete list is published to OutputDevices, and `changed`
// is called so that the output can follow its chosen device.
//
// Threads: the loop thread, with the loop's lock held, for every method and
// callback; none is called inside the output's Render. Nothing waits for the
// server: each request's answer comes back as a callback.
#pragma once

#include <string>
#include <vector>

#include "OutputDevices.h"

struct pa_context;  // libpulse's, opaque

namespace mixcore {

class PulseDevices {
 public:
  using Changed = void (*)(void* context);

  // `notifyFd`: written (through OutputDevices) when the list changes; -1
  // for none.
  PulseDevices(int notifyFd, Changed changed, void* context)
      : notifyFd_(notifyFd), changed_(changed), changedContext_(context) {}
  ~PulseDevices() { Detach(); }
  PulseDevices(const PulseDevices&) = delete;
  PulseDevices& operator=(const PulseDevices&) = delete;

  // The context is ready: subscribes to its sink and server events and asks
  // for the sinks and the default sink. Does nothing when already attached
  // to it.
  void Attach(pa_context* context);
  // The context is about to go: no callback of its reaches this object
  // afterwards. The list learnt stays published.
  void Detach();
  bool Attached() const { return context_ != nullptr; }

  // True once a whole list and the server's default have come since Attach.
  bool Known() const { return known_; }
  bool Has(const std::string& name) const;
  // The server's default sink's name ("" until known).
  const std::string& DefaultSink() const { return defaultSink_; }

 private:
  void AskSinks();
  void AskServer();
  void Told();

  const int notifyFd_;
  const Changed changed_;
  void* const changedContext_;
  pa_context* context_ = nullptr;
  std::vector<OutputDevice> sinks_;
  std::vector<OutputDevice> incoming_;  // a list under way
  std::string defaultSink_;
  bool sinksKnown_ = false;
  bool serverKnown_ = false;
  bool known_ = false;
  bool askingSinks_ = false;
  bool sinksAgain_ = false;  // an event came while a list was under way
};

}  // namespace mixcore
