// One decoder's view of a WaveSource, as libsndfile's virtual I/O: a
// position of its own, so several decoders read one file side by side
// without disturbing each other. Writes are refused.
#pragma once

#include <sndfile.h>

#include <memory>

#include "WaveSource.h"

namespace mixcore {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

class FileView {
 public:
  explicit FileView(const WaveSource& source) : source_(source) {}
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  // Opens the decoder over this view and fills `info`; null when libsndfile
  // refuses (sf_error(nullptr) says why). The view must outlive the decoder.
  // Throws std::bad_alloc when memory has all but run out.
  SndfilePtr Open(SF_INFO& info);

 private:
  static sf_count_t Length(void* user);
  static sf_count_t Seek(sf_count_t offset, int whence, void* user);
  static sf_count_t Read(void* buffer, sf_count_t count, void* user);
  static sf_count_t Write(const void* buffer, sf_count_t count, void* user);
  static sf_count_t Tell(void* user);

  const WaveSource& source_;
  sf_count_t position_ = 0;
};

}  // namespace mixcore
