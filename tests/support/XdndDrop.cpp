// xdnd_drop: drags local files onto a point of the screen as a file
// manager does, through the X drag-and-drop protocol (XDND, version 5),
// for the end-to-end tests.
//
//   xdnd_drop X Y FILE...
//
// X, Y are root-window pixels. The pointer is moved there (XTest), the
// drop target is the first window with XdndAware on the way down from the
// root to the pointer, and the files are offered as text/uri-list, served
// from this program's own XdndSelection. Exit status: 0 the target took
// the drop, 3 the target refused the drag or the drop, 1 no display, no
// target, or no answer within five seconds; 2 usage.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr long XdndVersion = 5;
constexpr auto AnswerWait = std::chrono::seconds(5);

struct Atoms {
  Atom aware, selection, enter, position, status, drop, leave, finished, copy, uriList, targets;
};

Atoms InternAtoms(Display* display) {
  auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
  return {atom("XdndAware"),      atom("XdndSelection"), atom("XdndEnter"), atom("XdndPosition"),
          atom("XdndStatus"),     atom("XdndDrop"),      atom("XdndLeave"), atom("XdndFinished"),
          atom("XdndActionCopy"), atom("text/uri-list"), atom("TARGETS")};
}

// file:// URI of an absolute path: everything but unreserved characters
// and the slashes percent-encoded, as RFC 3986 asks of a path.
std::string FileUri(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::strchr("-._~/", c)) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

bool IsAware(Display* display, Window window, const Atoms& atoms) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, atoms.aware, 0, 1, False, AnyPropertyType,
                                        &type, &format, &count, &after, &data);
  if (data) XFree(data);
  return status == Success && type != None && count > 0;
}

// The drop target at root point (x, y): the first XdndAware window on the
// way down from the root (a window manager's frame has none; the program's
// own top-level window under it has).
std::optional<Window> TargetAt(Display* display, int x, int y, const Atoms& atoms) {
  const Window root = DefaultRootWindow(display);
  Window at = root;
  for (int depth = 0; depth < 32; ++depth) {
    if (at != root && IsAware(display, at, atoms)) return at;
    int wx = 0, wy = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, root, at, x, y, &wx, &wy, &child) || child == None)
      return std::nullopt;
    at = child;
  }
  return std::nullopt;
}

void SendMessage(Display* display, Window target, Atom type, const long (&data)[5]) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

// Answers a request for the selection's data: the URI list, or the list
// of targets; anything else is refused.
void Serve(Display* display, const XSelectionRequestEvent& request, const Atoms& atoms,
           const std::string& uris) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = request.property != None ? request.property : request.target;
  if (request.target == atoms.uriList) {
    XChangeProperty(display, request.requestor, reply.xselection.property, atoms.uriList, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(uris.data()),
                    static_cast<int>(uris.size()));
  } else if (request.target == atoms.targets) {
    const Atom targets[] = {atoms.targets, atoms.uriList};
    XChangeProperty(display, request.requestor, reply.xselection.property, XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(targets), 2);
  } else {
    reply.xselection.property = None;
  }
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  XFlush(display);
}

// Serves selection requests until a client message of `type` reaches
// `source`; nullopt after the wait.
std::optional<XClientMessageEvent> AwaitMessage(Display* display, Window source, Atom type,
                                                const Atoms& atoms, const std::string& uris) {
  const auto until = std::chrono::steady_clock::now() + AnswerWait;
  while (std::chrono::steady_clock::now() < until) {
    if (!XPending(display)) {
      timespec pause{0, 10'000'000};
      nanosleep(&pause, nullptr);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionRequest) {
      Serve(display, event.xselectionrequest, atoms, uris);
    } else if (event.type == ClientMessage && event.xclient.window == source &&
               event.xclient.message_type == type) {
      return event.xclient;
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: xdnd_drop X Y FILE...\n");
    return 2;
  }
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  std::string uris;
  for (int i = 3; i < argc; ++i) uris += FileUri(argv[i]) + "\r\n";

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xdnd_drop: no display\n");
    return 1;
  }
  const Atoms atoms = InternAtoms(display);
  const Window root = DefaultRootWindow(display);
  const Window source = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, atoms.selection, source, CurrentTime);
  if (XGetSelectionOwner(display, atoms.selection) != source) {
    std::fprintf(stderr, "xdnd_drop: the drag selection is held by another client\n");
    return 1;
  }
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);

  const std::optional<Window> target = TargetAt(display, x, y, atoms);
  if (!target) {
    std::fprintf(stderr, "xdnd_drop: no drop target at %d,%d\n", x, y);
    return 1;
  }
  const long src = static_cast<long>(source);
  SendMessage(display, *target, atoms.enter,
              {src, XdndVersion << 24, static_cast<long>(atoms.uriList), 0, 0});
  SendMessage(display, *target, atoms.position,
              {src, 0, (static_cast<long>(x) << 16) | (y & 0xffff), CurrentTime,
               static_cast<long>(atoms.copy)});
  const std::optional<XClientMessageEvent> status =
      AwaitMessage(display, source, atoms.status, atoms, uris);
  if (!status) {
    std::fprintf(stderr, "xdnd_drop: no XdndStatus from window 0x%lx\n", *target);
    return 1;
  }
  if ((status->data.l[1] & 1) == 0) {
    SendMessage(display, *target, atoms.leave, {src, 0, 0, 0, 0});
    std::fprintf(stderr, "xdnd_drop: the target refused the drag\n");
    return 3;
  }
  SendMessage(display, *target, atoms.drop, {src, 0, CurrentTime, 0, 0});
  const std::optional<XClientMessageEvent> finished =
      AwaitMessage(display, source, atoms.finished, atoms, uris);
  if (!finished) {
    std::fprintf(stderr, "xdnd_drop: no XdndFinished from window 0x%lx\n", *target);
    return 1;
  }
  XCloseDisplay(display);
  if ((finished->data.l[1] & 1) == 0) {
    std::fprintf(stderr, "xdnd_drop: the target refused the drop\n");
    return 3;
  }
  return 0;
}
