#pragma once
// Captures of the X screen: the root window's pixels as a 24-bit image.
//
// With the MIT shared-memory extension the server writes the pixels straight into a segment
// shared with this process; without it (a remote display, a server in another IPC namespace,
// or on request) they come through the connection with XGetImage. Any pixel format the server
// uses is converted: true colour of any channel layout (16-bit 5-6-5 comes back widened by
// repeating each channel's high bits) and palette displays through their colour map.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/x11/x11_connection.h"

namespace brovik::x11 {

enum class CaptureMethod : std::uint8_t { kSharedMemory, kGetImage };

class ScreenCapture {
 public:
  // Prepares capture of the connection's default screen; called with the connection locked.
  // With `allowSharedMemory` false every capture uses XGetImage.
  ScreenCapture(Connection& connection, bool allowSharedMemory);
  // Called with the connection locked.
  ~ScreenCapture();
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  // The part `onScreen` (inside the screen, not empty) of the screen, drawn into `out` with its
  // top-left corner at (x, y). False when the server refused. Connection locked.
  bool CaptureInto(const Rect& onScreen, Image& out, int x, int y);

  CaptureMethod Method() const {
    return segment_ ? CaptureMethod::kSharedMemory : CaptureMethod::kGetImage;
  }

 private:
  struct Segment;
  struct ChannelLayout {
    unsigned long mask = 0;
    int shift = 0;
    // The 8-bit value of every value of the channel.
    std::vector<std::uint8_t> widened;
  };

  bool AttachSegment(std::size_t bytes);
  void DetachSegment();
  bool SegmentWorks();
  bool CaptureShared(const Rect& r, Image& out, int x, int y);
  bool CaptureCopied(const Rect& r, Image& out, int x, int y);
  void Convert(const XImage& image, Image& out, int x, int y) const;
  void ReadColourMap();

  Connection& connection_;
  bool shuffleBytes_ = false;  // the processor has SSSE3 byte shuffles
  Visual* visual_ = nullptr;
  int depth_ = 0;
  bool trueColour_ = false;
  std::array<ChannelLayout, 3> channels_;  // red, green, blue
  std::vector<Rgb> colourMap_;             // palette displays: the colour of every pixel value
  std::unique_ptr<Segment> segment_;       // null: XGetImage
};

}  // namespace brovik::x11
