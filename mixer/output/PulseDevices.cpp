/*
 * Keeps a local picture of the server's sinks and default sink through libpulse's asynchronous
 * requests. Attach subscribes and asks for both, and each later event repeats the matching
 * request. Sinks arrive one per callback in incoming_ and replace sinks_ only when the list ends
 * without error, so Has never searches half a list. Told publishes once both answers have come
 * since Attach.
 */
#include "PulseDevices.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace mixcore {

void PulseDevices::Attach(pa_context* context) {
  if (context_ == context) return;
  Detach();
  context_ = context;
  pa_context_set_subscribe_callback(
      context_,
      [](pa_context*, pa_subscription_event_type_t type, uint32_t, void* self) {
        auto* devices = static_cast<PulseDevices*>(self);
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SINK)
          devices->AskSinks();
        else if (facility == PA_SUBSCRIPTION_EVENT_SERVER)
          devices->AskServer();
      },
      this);
  const auto mask =
      static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
  // Subscribing goes out before the first requests, so a sink that appears in between still raises
  // an event.
  if (pa_operation* op = pa_context_subscribe(context_, mask, nullptr, nullptr))
    pa_operation_unref(op);
  AskSinks();
  AskServer();
}

void PulseDevices::Detach() {
  if (context_ == nullptr) return;
  pa_context_set_subscribe_callback(context_, nullptr, nullptr);
  // The answers still under way are cancelled with the context, which the
  // caller drops next; until then a late one finds context_ cleared.
  context_ = nullptr;
  // A cancelled list never clears askingSinks_ itself; left set, it would make AskSinks after the
  // next Attach return without asking.
  askingSinks_ = sinksAgain_ = false;
  sinksKnown_ = serverKnown_ = known_ = false;
  incoming_.clear();
}

bool PulseDevices::Has(const std::string& name) const {
  return std::any_of(sinks_.begin(), sinks_.end(),
                     [&](const OutputDevice& d) { return d.name == name; });
}

void PulseDevices::AskSinks() {
  // Two lists at once would mix in incoming_. Three events during one list lead to a single
  // further request.
  if (askingSinks_) {
    sinksAgain_ = true;
    return;
  }
  askingSinks_ = true;
  incoming_.clear();
  pa_operation* op = pa_context_get_sink_info_list(
      context_,
      [](pa_context* context, const pa_sink_info* info, int eol, void* self) {
        auto* devices = static_cast<PulseDevices*>(self);
        if (devices->context_ != context) return;
        if (eol == 0 && info != nullptr) {
          devices->incoming_.push_back(OutputDevice{info->name ? info->name : "",
                                                    info->description ? info->description : ""});
          return;
        }
        devices->askingSinks_ = false;
        // eol is negative on error: the previous sinks_ then stays and nothing is told.
        if (eol > 0) {
          devices->sinks_.swap(devices->incoming_);
          devices->sinksKnown_ = true;
        }
        devices->incoming_.clear();
        // Asked again only after incoming_ is emptied and askingSinks_ cleared, which the new
        // request needs.
        if (devices->sinksAgain_) {
          devices->sinksAgain_ = false;
          devices->AskSinks();
        }
        if (eol > 0) devices->Told();
      },
      this);
  // No callback will come to clear the flag.
  if (op == nullptr) {
    askingSinks_ = false;
    return;
  }
  pa_operation_unref(op);
}

void PulseDevices::AskServer() {
  pa_operation* op = pa_context_get_server_info(
      context_,
      [](pa_context* context, const pa_server_info* info, void* self) {
        auto* devices = static_cast<PulseDevices*>(self);
        if (devices->context_ != context || info == nullptr) return;
        devices->defaultSink_ = info->default_sink_name ? info->default_sink_name : "";
        devices->serverKnown_ = true;
        devices->Told();
      },
      this);
  if (op != nullptr) pa_operation_unref(op);
}

void PulseDevices::Told() {
  // Whichever answer comes second publishes first; after that, each answer publishes alone.
  if (!sinksKnown_ || !serverKnown_) return;
  known_ = true;
  OutputDevices::Instance().Publish(sinks_, notifyFd_);
  changed_(changedContext_);
}

}  // namespace mixcore
