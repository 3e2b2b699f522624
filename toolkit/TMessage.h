// Window messages posted to a form by its 16-bit handle.
#pragma once

#include <cstdint>
#include <functional>

struct TMessage {
  uint16_t Msg = 0;
  uint16_t WParam = 0;
  int32_t LParam = 0;
  int32_t Result = 0;
};

using TMessageHandler = std::function<void(TMessage& Message)>;

// Queues `msg` for the form whose Handle() is `window`; it is delivered on
// the UI thread, in posting order, to the handler the form set for `msg`.
// Returns false for an unknown handle. Any thread.
bool PostMessage(uint16_t window, uint16_t msg, uint16_t wParam, int32_t lParam);
