#include "platform/x11/x11_capture.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace brovik::x11 {
namespace {

constexpr int kBitsPerChannel = 8;
// Channels wider than this (deep colour) are read through their top 16 bits.
constexpr int kMaxChannelBits = 16;
constexpr unsigned long kRedMask32 = 0xFF0000;
constexpr unsigned long kGreenMask32 = 0x00FF00;
constexpr unsigned long kBlueMask32 = 0x0000FF;
// XQueryColors gives 16-bit channels.
constexpr int kColourMapChannelShift = 8;
// Palette displays have at most this many colour-map entries that a capture can meet.
constexpr int kMaxPaletteBits = 12;

// The 8-bit value of an n-bit channel value: its bits, followed by its high bits again as
// often as needed (so that the largest value gives 255).
std::uint8_t Widen(unsigned value, int bits) {
  if (bits >= kBitsPerChannel) return static_cast<std::uint8_t>(value >> (bits - kBitsPerChannel));
  unsigned out = 0;
  for (int shift = kBitsPerChannel - bits; shift > -bits; shift -= bits)
    out |= shift >= 0 ? value << shift : value >> -shift;
  return static_cast<std::uint8_t>(out & 0xFF);
}

// One row of 32-bit pixels 0x00RRGGBB in little-endian order (bytes B, G, R, X) as bytes
// R, G, B.
void RowFromBgrx(const std::uint8_t* src, std::uint8_t* dst, int width) {
  for (int col = 0; col < width; ++col, src += 4, dst += Image::kBytesPerPixel) {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The same, sixteen pixels at a time with SSSE3 byte shuffles: each group of four pixels gives
// twelve bytes, and three stores take the four groups' 48 bytes.
__attribute__((target("ssse3"))) void RowFromBgrxShuffled(const std::uint8_t* src,
                                                          std::uint8_t* dst, int width) {
  constexpr int kPixelsPerStep = 16;
  constexpr char kDrop = static_cast<char>(0x80);  // pshufb writes 0 for this index
  const __m128i pick =
      _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, kDrop, kDrop, kDrop, kDrop);
  int col = 0;
  for (; col + kPixelsPerStep <= width; col += kPixelsPerStep) {
    const auto* in = reinterpret_cast<const __m128i*>(src);
    const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(in), pick);
    const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(in + 1), pick);
    const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(in + 2), pick);
    const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(in + 3), pick);
    auto* out = reinterpret_cast<__m128i*>(dst);
    _mm_storeu_si128(out, _mm_or_si128(a, _mm_slli_si128(b, 12)));
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    _mm_storeu_si128(out + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    src += kPixelsPerStep * 4;
    dst += kPixelsPerStep * Image::kBytesPerPixel;
  }
  RowFromBgrx(src, dst, width - col);
}

bool CanShuffleBytes() {
  return __builtin_cpu_supports("ssse3");
}
#else
void RowFromBgrxShuffled(const std::uint8_t* src, std::uint8_t* dst, int width) {
  RowFromBgrx(src, dst, width);
}
bool CanShuffleBytes() {
  return false;
}
#endif

}  // namespace

struct ScreenCapture::Segment {
  XShmSegmentInfo info{};
  std::size_t capacity = 0;
  bool attached = false;
};

ScreenCapture::ScreenCapture(Connection& connection, bool allowSharedMemory)
    : connection_(connection), shuffleBytes_(CanShuffleBytes()) {
  Display* d = connection_.Get();
  const int screen = connection_.ScreenNumber();
  visual_ = DefaultVisual(d, screen);
  depth_ = DefaultDepth(d, screen);
  trueColour_ = visual_->c_class == TrueColor || visual_->c_class == DirectColor;
  if (trueColour_) {
    const std::array<unsigned long, 3> masks{visual_->red_mask, visual_->green_mask,
                                             visual_->blue_mask};
    for (std::size_t c = 0; c < masks.size(); ++c) {
      ChannelLayout& channel = channels_[c];
      channel.mask = masks[c];
      channel.shift = masks[c] ? std::countr_zero(masks[c]) : 0;
      const int bits = std::min(std::popcount(masks[c]), kMaxChannelBits);
      channel.widened.resize(std::size_t{1} << bits);
      for (unsigned v = 0; v < channel.widened.size(); ++v) channel.widened[v] = Widen(v, bits);
    }
  }

  int major = 0;
  int minor = 0;
  Bool sharedPixmaps = False;
  int opcode = 0;
  int eventBase = 0;
  int errorBase = 0;
  // Asked by name first: XShmQueryVersion complains on stderr when the extension is missing.
  if (!allowSharedMemory || !XQueryExtension(d, "MIT-SHM", &opcode, &eventBase, &errorBase) ||
      !XShmQueryVersion(d, &major, &minor, &sharedPixmaps))
    return;
  // A segment for the whole screen, so that any capture fits.
  XShmSegmentInfo probeInfo{};
  XImage* probe = XShmCreateImage(d, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                                  &probeInfo, static_cast<unsigned>(DisplayWidth(d, screen)),
                                  static_cast<unsigned>(DisplayHeight(d, screen)));
  if (!probe) return;
  const std::size_t bytes =
      static_cast<std::size_t>(probe->bytes_per_line) * static_cast<std::size_t>(probe->height);
  XDestroyImage(probe);
  if (AttachSegment(bytes) && !SegmentWorks()) DetachSegment();
}

ScreenCapture::~ScreenCapture() {
  DetachSegment();
}

bool ScreenCapture::AttachSegment(std::size_t bytes) {
  auto segment = std::make_unique<Segment>();
  segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment->info.shmid < 0) return false;
  void* address = shmat(segment->info.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    return false;
  }
  segment->info.shmaddr = static_cast<char*>(address);
  segment->info.readOnly = False;
  segment->capacity = bytes;
  const unsigned long serial = connection_.NextSerial();
  XShmAttach(connection_.Get(), &segment->info);
  const bool attached = !Connection::Failed(connection_.Sync(), serial) && !connection_.Lost();
  // Marked for removal now: it goes when both sides have detached, even if this process dies.
  shmctl(segment->info.shmid, IPC_RMID, nullptr);
  if (!attached) {
    shmdt(segment->info.shmaddr);
    return false;
  }
  segment->attached = true;
  segment_ = std::move(segment);
  return true;
}

void ScreenCapture::DetachSegment() {
  if (!segment_) return;
  if (segment_->attached && !connection_.Lost()) {
    XShmDetach(connection_.Get(), &segment_->info);
    connection_.Sync();
  }
  shmdt(segment_->info.shmaddr);
  segment_.reset();
}

// A server on another machine, or in another IPC namespace, may accept the attach and still
// never write into this segment (it sees a different segment of the same number). Two grabs of
// one pixel over two different fillings tell: a server that writes gives the same pixel twice.
bool ScreenCapture::SegmentWorks() {
  constexpr unsigned char kFirstFilling = 0xA5;
  constexpr unsigned char kSecondFilling = 0x5A;
  XShmSegmentInfo& info = segment_->info;
  XImage* image = XShmCreateImage(connection_.Get(), visual_, static_cast<unsigned>(depth_),
                                  ZPixmap, nullptr, &info, 1, 1);
  if (!image) return false;
  image->data = info.shmaddr;
  const auto bytes = static_cast<std::size_t>(image->bytes_per_line);
  std::vector<unsigned char> first(bytes);
  bool works = true;
  for (unsigned char filling : {kFirstFilling, kSecondFilling}) {
    std::memset(info.shmaddr, filling, bytes);
    if (!XShmGetImage(connection_.Get(), connection_.Root(), image, 0, 0, AllPlanes)) {
      works = false;
      break;
    }
    if (filling == kFirstFilling)
      std::memcpy(first.data(), info.shmaddr, bytes);
    else
      works = std::memcmp(first.data(), info.shmaddr, bytes) == 0;
  }
  connection_.TakeErrors();
  image->data = nullptr;
  XDestroyImage(image);
  return works;
}

bool ScreenCapture::CaptureInto(const Rect& r, Image& out, int x, int y) {
  if (connection_.Lost()) return false;
  if (!trueColour_) ReadColourMap();
  if (segment_ && CaptureShared(r, out, x, y)) return true;
  // Also where the segment just went (a screen that grew beyond what the server would share).
  return CaptureCopied(r, out, x, y);
}

bool ScreenCapture::CaptureShared(const Rect& r, Image& out, int x, int y) {
  XShmSegmentInfo& info = segment_->info;
  XImage* image =
      XShmCreateImage(connection_.Get(), visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                      &info, static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height()));
  if (!image) return false;
  const std::size_t bytes =
      static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height);
  bool ok = bytes <= segment_->capacity;
  if (ok) {
    image->data = info.shmaddr;
    ok = XShmGetImage(connection_.Get(), connection_.Root(), image, r.left, r.top, AllPlanes);
    if (ok) Convert(*image, out, x, y);
  }
  connection_.TakeErrors();
  image->data = nullptr;  // the segment is not XDestroyImage's to free
  XDestroyImage(image);
  if (bytes > segment_->capacity) {
    // The screen grew: a segment of the new size, or none when the server will not share it.
    DetachSegment();
    if (AttachSegment(bytes) && !SegmentWorks()) DetachSegment();
    return segment_ && CaptureShared(r, out, x, y);
  }
  return ok;
}

bool ScreenCapture::CaptureCopied(const Rect& r, Image& out, int x, int y) {
  XImage* image = XGetImage(connection_.Get(), connection_.Root(), r.left, r.top,
                            static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height()),
                            AllPlanes, ZPixmap);
  connection_.TakeErrors();
  if (!image) return false;
  Convert(*image, out, x, y);
  XDestroyImage(image);
  return true;
}

void ScreenCapture::ReadColourMap() {
  const int entries = std::min(visual_->map_entries, 1 << std::min(depth_, kMaxPaletteBits));
  std::vector<XColor> colours(static_cast<std::size_t>(std::max(entries, 0)));
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i].pixel = i;
  colourMap_.assign(colours.size(), Rgb{});
  if (colours.empty()) return;
  Display* d = connection_.Get();
  XQueryColors(d, DefaultColormap(d, connection_.ScreenNumber()), colours.data(),
               static_cast<int>(colours.size()));
  connection_.TakeErrors();
  for (std::size_t i = 0; i < colours.size(); ++i)
    colourMap_[i] = Rgb{static_cast<std::uint8_t>(colours[i].red >> kColourMapChannelShift),
                        static_cast<std::uint8_t>(colours[i].green >> kColourMapChannelShift),
                        static_cast<std::uint8_t>(colours[i].blue >> kColourMapChannelShift)};
}

void ScreenCapture::Convert(const XImage& image, Image& out, int x, int y) const {
  const int width = image.width;
  const int height = image.height;
  const int bytesPerPixel = image.bits_per_pixel / 8;
  const bool littleEndianImage = image.byte_order == LSBFirst;
  const bool nativeOrder = littleEndianImage == (std::endian::native == std::endian::little);

  // The common case: 32-bit pixels, 8 bits per channel, in the machine's byte order.
  if (trueColour_ && image.bits_per_pixel == 32 && nativeOrder && channels_[0].mask == kRedMask32 &&
      channels_[1].mask == kGreenMask32 && channels_[2].mask == kBlueMask32) {
    for (int row = 0; row < height; ++row) {
      const auto* src = reinterpret_cast<const std::uint8_t*>(image.data) +
                        static_cast<std::ptrdiff_t>(row) * image.bytes_per_line;
      std::uint8_t* dst = out.Row(y + row) + static_cast<std::ptrdiff_t>(x) * Image::kBytesPerPixel;
      if (shuffleBytes_)
        RowFromBgrxShuffled(src, dst, width);
      else
        RowFromBgrx(src, dst, width);
    }
    return;
  }

  if (bytesPerPixel < 1 || bytesPerPixel > 4) return;  // 1- and 4-bit screens: left black
  for (int row = 0; row < height; ++row) {
    const auto* src = reinterpret_cast<const std::uint8_t*>(image.data) +
                      static_cast<std::ptrdiff_t>(row) * image.bytes_per_line;
    std::uint8_t* dst = out.Row(y + row) + static_cast<std::ptrdiff_t>(x) * Image::kBytesPerPixel;
    for (int col = 0; col < width; ++col, src += bytesPerPixel, dst += Image::kBytesPerPixel) {
      unsigned long pixel = 0;
      for (int b = 0; b < bytesPerPixel; ++b) {
        const int byte = littleEndianImage ? bytesPerPixel - 1 - b : b;
        pixel = (pixel << 8) | src[byte];
      }
      Rgb c;
      if (trueColour_) {
        const auto channel = [&](const ChannelLayout& layout) {
          const unsigned long v = (pixel & layout.mask) >> layout.shift;
          return v < layout.widened.size() ? layout.widened[v] : std::uint8_t{0};
        };
        c = Rgb{channel(channels_[0]), channel(channels_[1]), channel(channels_[2])};
      } else if (pixel < colourMap_.size()) {
        c = colourMap_[pixel];
      }
      dst[0] = c.r;
      dst[1] = c.g;
      dst[2] = c.b;
    }
  }
}

}  // namespace brovik::x11
