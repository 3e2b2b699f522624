/*
 * Packs the arguments into a TMessage and hands it to the window registry.
 */
#include "TMessage.h"

#include "WindowRegistry.h"

bool PostMessage(uint16_t window, uint16_t msg, uint16_t wParam, int32_t lParam) {
  TMessage message;
  message.Msg = msg;
  message.WParam = wParam;
  message.LParam = lParam;
  return tk::WindowRegistry::Get().Post(window, message);
}
