#include "LibraryChatter.h"

#include <dlfcn.h>
#include <mpg123.h>

#include <QtGlobal>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// ALSA's handler type: file, line, function, error, then a printf format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}

QtMessageHandler qtDefault = nullptr;

// Set once chatter is held back: decoders made after that are quiet.
std::atomic<bool> quietMpg123{false};

void QtCriticalOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if ((type == QtCriticalMsg || type == QtFatalMsg) && qtDefault != nullptr)
    qtDefault(type, context, message);
}

}  // namespace

// libsndfile makes its MP3 decoders with mpg123_new and never asks them to
// be quiet, so a damaged file has libmpg123 print its notes ("Trying to
// resync...") to stderr from a load thread. This definition, which the
// executable exports in place of libmpg123's, makes the handle the library
// would and sets its quiet flag. libsndfile gives no other way to reach it.
extern "C" mpg123_handle* mpg123_new(const char* decoder, int* error) {
  using New = mpg123_handle* (*)(const char*, int*);
  using Param = int (*)(mpg123_handle*, enum mpg123_parms, long, double);
  static const auto realNew = reinterpret_cast<New>(dlsym(RTLD_NEXT, "mpg123_new"));
  static const auto param = reinterpret_cast<Param>(dlsym(RTLD_NEXT, "mpg123_param"));
  if (realNew == nullptr) {
    if (error != nullptr) *error = MPG123_ERR;
    return nullptr;
  }
  mpg123_handle* handle = realNew(decoder, error);
  if (handle != nullptr && param != nullptr && quietMpg123.load(std::memory_order_relaxed))
    param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  return handle;
}

bool LibraryChatterWanted() {
  const char* debug = std::getenv("JINGLER_DEBUG");
  return debug != nullptr && std::strcmp(debug, "1") == 0;
}

void QuietLibraryChatter() {
  if (LibraryChatterWanted()) return;
  qtDefault = qInstallMessageHandler(QtCriticalOnly);
  quietMpg123.store(true, std::memory_order_relaxed);
  // SDL loads ALSA at run time; the library loaded here is the one it gets,
  // so the handler set in it is the one SDL's probing meets. The handle is
  // kept for the run. Without ALSA there is nothing to quiet.
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(SilentAlsa);
  }
}
