#include "PulseSinkFollower.h"

#include <pulse/pulseaudio.h>

namespace mixcore {

void PulseSinkFollower::Detach() {
  devices_.Detach();
  StreamDropped();
}

void PulseSinkFollower::StreamDropped() { moving_ = nullptr; }

void PulseSinkFollower::Refresh() {
  if (!choice_.TakeChanged()) return;
  chosen_ = choice_.Name();
  // A stream that plays on a chosen sink stays there unless told to go
  // back to the default.
  toDefault_ = chosen_.empty();
  refused_.clear();
}

bool PulseSinkFollower::ReadyToOpen() {
  Refresh();
  return chosen_.empty() || devices_.Known();
}

const char* PulseSinkFollower::SinkToOpen() {
  Refresh();
  toDefault_ = false;
  return !chosen_.empty() && devices_.Has(chosen_) ? chosen_.c_str() : nullptr;
}

void PulseSinkFollower::Follow(pa_stream* stream) {
  Refresh();
  if (!devices_.Known()) return;
  const bool fallen = !chosen_.empty() && !devices_.Has(chosen_);
  choice_.SetFallenBack(fallen, notifyFd_);
  if (stream == nullptr || moving_ != nullptr || pa_stream_get_state(stream) != PA_STREAM_READY)
    return;
  // While the chosen sink is away the server has moved the stream to its
  // default (or the stream opened there): nothing to do until it returns.
  std::string target;
  if (!chosen_.empty() && !fallen)
    target = chosen_;
  else if (toDefault_)
    target = devices_.DefaultSink();
  if (target.empty()) return;
  const char* on = pa_stream_get_device_name(stream);
  if (on != nullptr && target == on) {
    toDefault_ = false;
    return;
  }
  const uint32_t version = OutputDevices::Instance().Version();
  if (target == refused_ && refusedAt_ == version) return;
  pa_operation* op = pa_context_move_sink_input_by_name(
      pa_stream_get_context(stream), pa_stream_get_index(stream), target.c_str(), Moved, this);
  if (op == nullptr) {
    refused_ = target;
    refusedAt_ = version;
    return;
  }
  moving_ = stream;
  movingTo_ = target;
  pa_operation_unref(op);
}

void PulseSinkFollower::Moved(pa_context*, int success, void* self) {
  auto* follower = static_cast<PulseSinkFollower*>(self);
  // A stream dropped meanwhile: its move no longer matters.
  if (follower->moving_ == nullptr) return;
  follower->moving_ = nullptr;
  if (!success) {
    // Tried again once the sinks change, not at every step.
    follower->refused_ = follower->movingTo_;
    follower->refusedAt_ = OutputDevices::Instance().Version();
  } else if (follower->movingTo_ == follower->devices_.DefaultSink()) {
    follower->toDefault_ = false;
  }
  follower->step_(follower->stepContext_);
}

}  // namespace mixcore
