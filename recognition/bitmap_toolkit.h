#pragma once
// The small imaging layer under the recognisers: cutting rectangles out of a capture, counting
// pixels of a colour, searching a reference image with a colour tolerance, comparing an image
// at a fixed place, reducing a rectangle to two colours and finding the first pixel of a colour.
//
// Every function works on 24-bit `Image`s and never reads outside one: parts of a rectangle
// that lie outside the image read as `kOutsideColour`, which no recogniser looks for.
// Rectangles are `Rect`s (right and bottom exclusive), in the coordinates of the image.

#include <memory>
#include <optional>
#include <string>

#include "platform/geometry.h"
#include "platform/image.h"

namespace brovik {

// The colour given to the parts of a cut-out that lie outside the source image.
inline constexpr Rgb kOutsideColour{0, 0, 0};

// The per-channel tolerance the searches use when a caller asks for nothing else.
inline constexpr int kRestingMatchTolerance = 2;

// True when every channel of `pixel` differs from `colour` by at most `tolerance`.
constexpr bool ColourMatches(Rgb pixel, Rgb colour, int tolerance) {
  auto near = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
  return near(pixel.r, colour.r) && near(pixel.g, colour.g) && near(pixel.b, colour.b);
}

// The rectangle `rect` of `source` as a new image of exactly that size; pixels outside
// `source` are `kOutsideColour`. An empty or inverted rectangle gives an empty image.
Image CropBitmap(const Image& source, const Rect& rect);

// The number of pixels in the rectangle that match `colour` within `tolerance`. Pixels
// outside the image are not counted.
int CountColour(const Image& image, Rgb colour, const Rect& rect, int tolerance);

// Searches `templ` inside the rectangle of `haystack`: rows from the top, and left to right
// within a row; the first position at which no pixel differs by more than `tolerance` in any
// channel wins. The result is the centre of the match (halves rounded down) in the
// coordinates of `haystack`.
//
// A match must also show the template's contrast: the pixels of the window that lie beyond
// `tolerance` from its main colour (the per-channel median where the template has its most
// frequent colour) must be at least half as many as the template's pixels beyond `tolerance`
// from that colour. A plain area is no match for a template with a picture on it, however
// close their colours.
std::optional<Point> FindImage(const Image& haystack, const Image& templ, const Rect& rect,
                               int tolerance);

// As `FindImage`, but a position still matches while at most `percent` per cent of the
// template's pixels differ (the allowance is computed in single precision and truncated).
std::optional<Point> FindImageLenient(const Image& haystack, const Image& templ, const Rect& rect,
                                      int percent, int tolerance);

struct ChannelPlanes;

// A rectangle of an image made ready for several searches: each search gives what
// `FindImage` or `FindImageLenient` gives on the same image and rectangle, without preparing
// the rectangle again. The image may change or go away afterwards.
class SearchArea {
 public:
  SearchArea(const Image& haystack, const Rect& rect);
  ~SearchArea();
  SearchArea(const SearchArea&) = delete;
  SearchArea& operator=(const SearchArea&) = delete;

  std::optional<Point> Find(const Image& templ, int tolerance) const;
  std::optional<Point> FindLenient(const Image& templ, int percent, int tolerance) const;

 private:
  Rect rect_;
  std::unique_ptr<const ChannelPlanes> planes_;
};

// How much of a colour a display keeps: all 24 bits, or on a 16-bit display the top 5 bits of
// red and blue and the top 6 of green (its 5-6-5 pixels, widened to 24 bits in whatever way).
enum class ColourDepth { kTrueColour, kHighColour };

// True when `reference` lies with its top-left corner at `at` of `capture` with the same
// colours, as exactly as a display of `depth` shows them: a reference taken from a true-colour
// screen is still found on a 16-bit one. A reference that reaches outside the capture, or an
// empty one, is not there.
bool ImageAtPosition(const Image& reference, const Image& capture, Point at,
                     ColourDepth depth = ColourDepth::kTrueColour);

struct BinariseResult {
  Image image;
  bool anyInk = false;  // at least one pixel became ink
};

// Every pixel that matches `ink` within `tolerance` becomes exactly `ink`, every other pixel
// exactly `paper`.
BinariseResult Binarise(const Image& source, Rgb ink, Rgb paper, int tolerance);

enum class ScanFrom { kTop, kBottom };

// The first pixel matching `colour` within `tolerance` in `rect` (clipped to the image): rows
// from the top or from the bottom as asked, columns left to right; nullopt when there is none.
std::optional<Point> FindFirstPixel(const Image& image, Rgb colour, const Rect& rect, ScanFrom from,
                                    int tolerance);

}  // namespace brovik
