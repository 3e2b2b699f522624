/*
 * Connects libsndfile to a WaveSource through five callbacks: Open passes this view as the user
 * pointer, and each callback that needs the view casts it back. Read fetches at position_ and
 * advances it, Seek replaces it, and Tell reports it.
 */
#include "FileView.h"

#include <cstdio>

#include "AddressRoom.h"

namespace mixcore {

SndfilePtr FileView::Open(SF_INFO& info) {
  static SF_VIRTUAL_IO io = {&FileView::Length, &FileView::Seek, &FileView::Read, &FileView::Write,
                             &FileView::Tell};
  MakeSureOfAddressRoom();
  return SndfilePtr(sf_open_virtual(&io, SFM_READ, &info, this));
}

sf_count_t FileView::Length(void* user) { return static_cast<FileView*>(user)->source_.Length(); }

sf_count_t FileView::Seek(sf_count_t offset, int whence, void* user) {
  auto* view = static_cast<FileView*>(user);
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to += view->position_;
  if (whence == SEEK_END) to += view->source_.Length();
  // A target before the start fails and leaves position_ as it was; one past the end is accepted.
  if (to < 0) return -1;
  view->position_ = to;
  return to;
}

sf_count_t FileView::Read(void* buffer, sf_count_t count, void* user) {
  auto* view = static_cast<FileView*>(user);
  const sf_count_t got = view->source_.Read(buffer, count, view->position_);
  // Advances by what was got, not by count, so a short read leaves no gap.
  view->position_ += got;
  return got;
}

sf_count_t FileView::Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t FileView::Tell(void* user) { return static_cast<FileView*>(user)->position_; }

}  // namespace mixcore
