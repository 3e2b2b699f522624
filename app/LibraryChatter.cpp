#include "LibraryChatter.h"

#include <dlfcn.h>

#include <QtGlobal>
#include <cstdlib>
#include <cstring>

namespace {

// ALSA's handler type: file, line, function, error, then a printf format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}

QtMessageHandler qtDefault = nullptr;

void QtCriticalOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if ((type == QtCriticalMsg || type == QtFatalMsg) && qtDefault != nullptr) qtDefault(type, context, message);
}

}  // namespace

bool LibraryChatterWanted() {
  const char* debug = std::getenv("JINGLER_DEBUG");
  return debug != nullptr && std::strcmp(debug, "1") == 0;
}

void QuietLibraryChatter() {
  if (LibraryChatterWanted()) return;
  qtDefault = qInstallMessageHandler(QtCriticalOnly);
  // SDL loads ALSA at run time; the library loaded here is the one it gets,
  // so the handler set in it is the one SDL's probing meets. The handle is
  // kept for the run. Without ALSA there is nothing to quiet.
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(SilentAlsa);
  }
}
