#include "RewriteWindow.h"

#include <algorithm>

#include "MixEngine.h"

namespace mixcore {

RewriteWindow::RewriteWindow(MixEngine& engine, uint32_t marginFrames)
    : engine_(engine), margin_(marginFrames) {}

void RewriteWindow::Open() {
  open_ = true;
  base_ = engine_.Rendered();
  written_ = 0;
  endCount_ = 0;
  engine_.KeepMarks(true);
}

void RewriteWindow::Close() {
  if (!open_) return;
  open_ = false;
  engine_.KeepMarks(false);
}

void RewriteWindow::Appended(size_t count) {
  written_ += count;
  ends_[endCount_++ % kEndCapacity] = written_;
}

uint64_t RewriteWindow::Rewrite(uint64_t playing, Sink& sink, bool always) {
  if (!open_ || (!always && !engine_.CommandsWaiting())) return written_;
  // The engine and the stream count the same frames since Open.
  if (engine_.Rendered() != base_ + written_) return written_;
  const uint64_t floor = engine_.RewindFloor();
  if (written_ == 0) return written_;
  uint64_t start = always ? written_ - 1 : playing + margin_;
  if (floor > base_) start = std::max(start, floor - base_);
  if (start >= written_ || !engine_.Rewind(base_ + start)) return written_;
  // From the mark the engine went back to: up to `start` the frames as
  // before, then with the commands applied.
  uint64_t at = engine_.Rendered() - base_;
  // The oldest end kept past it.
  size_t next = endCount_ - std::min(endCount_, kEndCapacity);
  while (next < endCount_ && ends_[next % kEndCapacity] <= at) ++next;
  const uint64_t end = written_;
  while (at < end) {
    uint64_t pieceEnd = next < endCount_ ? ends_[next % kEndCapacity] : end;
    if (at < start) pieceEnd = std::min(pieceEnd, start);
    const size_t count = static_cast<size_t>(std::min<uint64_t>(pieceEnd - at, kPieceFrames));
    engine_.Render(piece_.data(), count);
    // A refused piece leaves the old frames there; the engine goes on all
    // the same, so that it stays at the write index. The test write puts
    // its one frame alone: a server that appends it plays only that twice.
    if (!always || at >= start) sink.Put(piece_.data(), count, at);
    at += count;
    while (next < endCount_ && ends_[next % kEndCapacity] <= at) ++next;
  }
  return start;
}

bool RewriteWindow::Confirm(uint64_t serverWritten) {
  if (serverWritten != written_) Close();
  return open_;
}

}  // namespace mixcore
