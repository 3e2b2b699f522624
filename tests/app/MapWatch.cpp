// Prints, one line each, what happens to the top-level windows of an X
// server, as the end-to-end tests count it:
//   map ID / unmap ID / reparent ID PARENT / create ID
// with ID in hex. The root window's children are watched from their creation,
// so a window's every map is seen, also one that happens before the test
// could find it by name. Runs until killed; the output is flushed per line.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Starts watching `window` and tells whether it was mapped already. A
// client that maps its window at once may do so before this request is
// served; with the server grabbed, no map can fall between the selection
// and the query, so each map is seen exactly once: here or as an event.
bool Watch(xcb_connection_t* c, xcb_window_t window) {
  xcb_grab_server(c);
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  xcb_ungrab_server(c);
  xcb_flush(c);
  const bool mapped = attributes != nullptr && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
  std::free(attributes);
  return mapped;
}

}  // namespace

int main() {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "map_watch: no X server\n");
    return 1;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  const xcb_window_t root = it.data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  std::printf("ready\n");
  std::fflush(stdout);

  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    switch (event->response_type & ~0x80) {
      case XCB_CREATE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
        const bool mapped = Watch(c, e->window);
        std::printf("create 0x%x\n", e->window);
        if (mapped) std::printf("map 0x%x\n", e->window);
        break;
      }
      // Seen through the window's own structure mask: once per event,
      // wherever the window sits (under the root or in a manager's frame).
      case XCB_MAP_NOTIFY: {
        auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (e->event == e->window) std::printf("map 0x%x\n", e->window);
        break;
      }
      case XCB_UNMAP_NOTIFY: {
        auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
        if (e->event == e->window) std::printf("unmap 0x%x\n", e->window);
        break;
      }
      case XCB_REPARENT_NOTIFY: {
        auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
        if (e->event == e->window) std::printf("reparent 0x%x 0x%x\n", e->window, e->parent);
        break;
      }
      default:
        break;
    }
    std::fflush(stdout);
    std::free(event);
  }
  return 0;
}
