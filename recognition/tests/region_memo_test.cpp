// Remembered answers of the recognisers: recalled only where the capture shows what it showed.

#include "recognition/region_memo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sim/sim_desktop.h"
#include "recognition/window_capture.h"

namespace brovik {
namespace {

// Three distinct colours: paper fills every capture, ink marks a changed pixel, and kMark paints
// the reference square.
constexpr Rgb kPaper{30, 120, 60};
constexpr Rgb kInk{250, 250, 250};
constexpr Rgb kMark{200, 20, 20};

TEST(RegionMemo, RecallsOnlyWhereTheRectangleShowsTheSamePixels) {
  // A 40 x 30 capture that is all paper; every case remembers its answer against it.
  const Image capture(40, 30, kPaper);
  struct Case {
    std::string name;
    Rect rect;
    Point changed;  // a pixel painted kInk in the later capture; off it for none
    int laterWidth;
    bool recalled;
  };
  // Rectangles are half-open: {5,5,20,15} covers x 5..19 and y 5..14, so pixel (19,14) is inside
  // and (20,15) is outside. The rectangle {30,20,50,40} keeps only x 30..39 and y 20..29 within
  // the capture.
  const Case cases[] = {
      {"nothing changed", {5, 5, 20, 15}, {-1, -1}, 40, true},
      {"a pixel inside changed", {5, 5, 20, 15}, {19, 14}, 40, false},
      {"a pixel just outside changed", {5, 5, 20, 15}, {20, 15}, 40, true},
      {"a capture of another size", {5, 5, 20, 15}, {-1, -1}, 41, false},
      {"partly outside, same inside", {30, 20, 50, 40}, {29, 19}, 40, true},
      {"partly outside, changed inside", {30, 20, 50, 40}, {39, 29}, 40, false},
      {"wholly outside", {50, 50, 60, 60}, {0, 0}, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh memo for each case, so no earlier case's answer can be recalled.
    RegionMemo<int, std::string> memo(4);
    memo.Remember(1, capture, c.rect, "answer");
    Image later(c.laterWidth, 30, kPaper);
    // Points off the capture, such as (-1,-1), leave the later capture unchanged.
    if (later.Contains(c.changed.x, c.changed.y)) later.Set(c.changed.x, c.changed.y, kInk);
    const auto recalled = memo.Recall(1, later, c.rect);
    EXPECT_EQ(recalled, c.recalled ? std::optional<std::string>("answer") : std::nullopt);
    // Even the identical capture and rectangle recall nothing under a key that was never
    // remembered.
    EXPECT_FALSE(memo.Recall(2, capture, c.rect)) << "another key";
  }
}

TEST(RegionMemo, AFullMemoStartsAfreshAndANewAnswerReplacesTheOld) {
  const Image capture(10, 10, kPaper);
  const Rect rect{0, 0, 5, 5};
  // Room for two keys.
  RegionMemo<int, int> memo(2);
  memo.Remember(1, capture, rect, 10);
  // The same key again replaces 10 with 11 rather than taking a second place.
  memo.Remember(1, capture, rect, 11);
  memo.Remember(2, capture, rect, 20);
  EXPECT_EQ(memo.Recall(1, capture, rect), 11);
  // Keys 1 and 2 fill both places, so this third key empties the memo before storing 30.
  memo.Remember(3, capture, rect, 30);
  EXPECT_FALSE(memo.Recall(1, capture, rect));
  EXPECT_EQ(memo.Recall(3, capture, rect), 30);
}

// A window of paper with a mark (the reference below) at a place the test moves.
class MarkClient final : public sim::WindowClient {
 public:
  void Paint(Image& canvas) override {
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height(), kPaper);
    // A 6 x 6 red square with a 2 x 2 ink centre at offset 2, the same picture as the reference
    // built below.
    canvas.FillRect(mark.x, mark.y, mark.x + 6, mark.y + 6, kMark);
    canvas.FillRect(mark.x + 2, mark.y + 2, mark.x + 4, mark.y + 4, kInk);
    // The speck lets a test change one pixel without moving the mark.
    if (speck) canvas.Set(speck->x, speck->y, kInk);
  }
  Point mark{10, 10};
  std::optional<Point> speck;
};

// Searches of one place, capture after capture, follow what the window shows.
TEST(WindowCaptureSearches, FollowTheCaptureTheyLookAt) {
  constexpr int kMarkImage = 1;
  Image mark(6, 6, kMark);
  mark.FillRect(2, 2, 4, 4, kInk);
  ReferenceImages images;
  images.Add(kMarkImage, mark);
  sim::SimDesktop desk;
  auto client = std::make_shared<MarkClient>();
  sim::WindowSpec spec;
  spec.rect = Rect{100, 100, 200, 180};
  const WindowId window = desk.CreateWindow(spec, client);
  WindowCapture capture(images);
  // Only the 60 x 60 top-left part of the 100 x 80 client is searched.
  const Rect searched{0, 0, 60, 60};
  const int references[] = {kMarkImage};
  const auto find = [&] {
    EXPECT_TRUE(capture.Capture(desk.GetPlatform(), window));
    // Each answer is the one a search of this capture gives.
    const Image& pixels = capture.Pixels();
    const auto strict = capture.FindImage(kMarkImage, searched, 0);
    // Each answer from the capture must equal the free function's answer on the captured pixels,
    // and the list search over the one reference must give the strict answer.
    EXPECT_EQ(strict, FindImage(pixels, mark, searched, 0));
    EXPECT_EQ(capture.FindFirstOf(references, searched, 0, 0), strict);
    EXPECT_EQ(capture.FindImageLenient(kMarkImage, searched, 10, 0),
              FindImageLenient(pixels, mark, searched, 10, 0));
    return strict;
  };

  // The found point is the mark's centre: the mark at (10,10) plus 3 gives (13,13).
  EXPECT_EQ(find(), (Point{13, 13}));
  EXPECT_EQ(find(), (Point{13, 13})) << "the same screen again";
  client->mark = Point{30, 20};
  EXPECT_EQ(find(), (Point{33, 23})) << "the mark moved";
  client->speck = Point{80, 70};
  // The speck at (80,70) lies beyond the searched 60 x 60 place, so the answer stays.
  EXPECT_EQ(find(), (Point{33, 23})) << "a change outside the searched place";
  client->mark = Point{70, 10};
  // At x 70 the mark starts past the searched right edge of 60.
  EXPECT_EQ(find(), std::nullopt) << "the mark left the searched place";
  client->mark = Point{0, 0};
  EXPECT_EQ(find(), (Point{3, 3}));
}

}  // namespace
}  // namespace brovik
