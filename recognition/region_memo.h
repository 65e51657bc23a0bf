#pragma once
// Answers worked out from a rectangle of a capture, kept with the pixels they came from. The
// screen checks look at the same places of the game window turn after turn, and most of those
// places show what they showed before: an answer that follows from a rectangle's pixels alone
// is then recalled instead of worked out again.
//
// An answer is recalled only where the capture, of the same size as the one it came from,
// shows exactly the same pixels in its rectangle; parts of the rectangle outside the capture
// read alike in both. So a recalled answer is the answer the computation would give.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/geometry.h"
#include "platform/image.h"

namespace brovik {

// True when `region` holds what the part of the rectangle `rect` inside `capture` shows (as
// Image::Crop cuts it out of a capture of the same size).
inline bool RegionShows(const Image& capture, const Rect& rect, const Image& region) {
  const Rect inside = rect.Intersect(Rect{0, 0, capture.Width(), capture.Height()});
  if (inside.Empty()) return region.Empty();
  if (region.Width() != inside.Width() || region.Height() != inside.Height()) return false;
  const auto bytes = static_cast<std::ptrdiff_t>(inside.Width()) * Image::kBytesPerPixel;
  const auto column = static_cast<std::ptrdiff_t>(inside.left) * Image::kBytesPerPixel;
  for (int y = inside.top; y < inside.bottom; ++y) {
    const std::uint8_t* shown = capture.Row(y) + column;
    if (!std::equal(shown, shown + bytes, region.Row(y - inside.top))) return false;
  }
  return true;
}

// `Key` names the computation and its rectangle (it must order, as a map key); every member
// may be called from any thread.
template <typename Key, typename Answer>
class RegionMemo {
 public:
  // At most `capacity` answers are kept; when one more comes, all are dropped.
  explicit RegionMemo(std::size_t capacity) : capacity_(capacity) {}

  // The answer kept for `key`, when the rectangle `rect` of `capture` shows what it showed
  // when the answer was kept.
  std::optional<Answer> Recall(const Key& key, const Image& capture, const Rect& rect) const {
    std::lock_guard lock(mutex_);
    const auto it = kept_.find(key);
    if (it == kept_.end()) return std::nullopt;
    const Kept& kept = it->second;
    if (kept.captureWidth != capture.Width() || kept.captureHeight != capture.Height() ||
        kept.rect != rect || !RegionShows(capture, rect, kept.region))
      return std::nullopt;
    return kept.answer;
  }

  // Keeps `answer`, worked out from the rectangle `rect` of `capture`, for `key`.
  void Remember(const Key& key, const Image& capture, const Rect& rect, Answer answer) {
    std::lock_guard lock(mutex_);
    auto it = kept_.find(key);
    if (it == kept_.end()) {
      if (kept_.size() >= capacity_) kept_.clear();
      it = kept_.emplace(key, Kept{}).first;
    }
    Kept& kept = it->second;
    kept.captureWidth = capture.Width();
    kept.captureHeight = capture.Height();
    kept.rect = rect;
    kept.region = capture.Crop(rect.left, rect.top, rect.right, rect.bottom);
    kept.answer = std::move(answer);
  }

 private:
  struct Kept {
    int captureWidth = 0;
    int captureHeight = 0;
    Rect rect;
    Image region;
    Answer answer{};
  };

  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::map<Key, Kept> kept_;
};

}  // namespace brovik
