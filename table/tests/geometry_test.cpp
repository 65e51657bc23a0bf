// Pixel facts the assistant's reader relies on, checked on rendered tables at the anchor
// offsets the reader uses.

#include <gtest/gtest.h>

#include <string>

#include "table/layout.h"
#include "table/table_renderer.h"
#include "table/table_state_text.h"
#include "table/tests/pixel_probe.h"

namespace brovik::table {
namespace {

using probe::CountColour;
using probe::Glyphs;
using probe::StripHeight;

constexpr int kBlueTol = 35, kMagentaTol = 10, kWhiteTol = 10, kInkTol = 25, kPaleTol = 5;
constexpr int kPurpleTol = 25, kColumnMarkTol = 20, kSlotMarkTol = 10, kLossTol = 35;

// A table with every kind of column: closed tops, face-down stacks, a bonus card, an empty
// column, tens, a column compressed to 15-row strips and one compressed below 14 rows.
constexpr char kFixture[] = R"(
screen playing
bonuses 3
column 0: -Kh -Th -6c -9c -Ad -Qd
column 1: -5s -4d Ts 9s 8s 7h
column 2:
column 3: Kc
column 4: -2h -3h **
column 5: -2c -3c -4c -5c Kd Qs Jh Tc 9d 8s 7h 6c 5d 4s 3h 2c Kh Qc Jd Ts 9h 8c
column 6: Ah 2h 3h 4h 5h 6h 7h 8h 9h Th Jh Qh Kh Ad 2d 3d 4d 5d 6d 7d 8d 9d Td Jd Qd
column 7: -4d Th
column 8: Jc Td
column 9: Qh
column 10: 9c 8c
slot 0: open Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc
slot 1: closed Ad 2d 3d 4d 5d 6d 7d 8d 9d Td
slot 2: open bonus Ah 2h 3h 4h 5h 6h 7h 8h 9h Th
slot 3:
slot 4: open Th 2s 3s 4s 5s 6s 7s 8s 9s Ts
cell A: Td
cell B: empty
)";

TableState Fixture(const std::string& text = kFixture) {
  std::string error;
  auto s = ParseTableState(text, error);
  EXPECT_TRUE(s.has_value()) << error;
  return s.value_or(TableState{});
}

// The x where the reader samples column c: one pixel left for column 0, one right from 5 on.
int SampleX(int c) {
  return layout::ColumnX(c) + (c == 0 ? -1 : c >= 5 ? 1 : 0);
}

struct ReadCard {
  char kind;  // 'd' face down, 'c' closed, 'u' face up
  int y;
  int strip;
};

// Walks a column as the reader does: face-down samples with steps 6, 5, 6, ...; closed cards by
// their magenta or pink back; face-up cards while the white patch holds; strips by StripHeight.
std::vector<ReadCard> ReadColumn(const Image& img, int c) {
  std::vector<ReadCard> cards;
  const int x = SampleX(c);
  int y = layout::kBoardOrigin.y;
  int faceUp = 0;
  bool shortStep = false;
  for (int guard = 0; guard < 80; ++guard) {
    const Rect patch{x - 3, y - 1, x + 3, y + 1};
    if (faceUp == 0 && CountColour(img, patch, palette::kBlueBack, kBlueTol) > 0) {
      cards.push_back({'d', y, 0});
      y += y == layout::kBoardOrigin.y ? 6 : (shortStep ? 6 : 5);
      shortStep = y - cards.back().y == 5;
      continue;
    }
    const Rect t{x - 3, y + 5, x + 3, y + 7};
    const Rect stripRect{x - 4, y - 1, x + 8, y + 31};
    if (CountColour(img, t, palette::kMagenta, kMagentaTol) >= 3 ||
        CountColour(img, t, palette::kPink, kMagentaTol) >= 3) {
      const int h = StripHeight(img, stripRect);
      cards.push_back({'c', y, h});
      y += h ? h : 23;
      ++faceUp;
      continue;
    }
    if (CountColour(img, patch, palette::kWhite, kWhiteTol) < 14) break;
    const int h = StripHeight(img, stripRect);
    cards.push_back({'u', y, h});
    y += h ? h : 23;
    ++faceUp;
  }
  return cards;
}

TEST(TableGeometry, EveryColumnReadsBackAsDrawn) {
  TableState s = Fixture();
  // Once as is, once with the pointer over column 0's closed card (its pink look).
  for (const Point pointer :
       {Point{-1, -1}, Point{layout::ColumnX(0), ColumnCardRef(s.game, 0, 5).y + 30}}) {
    s.pointer = pointer;
    const Image img = RenderTable(s);
    for (int c = 0; c < kPileCount; ++c) {
      const auto& cards = s.game.columns[c];
      const auto read = ReadColumn(img, c);
      std::string kinds;
      for (const auto& r : read)
        kinds += std::string(1, r.kind) + std::to_string(r.y) + "/" + std::to_string(r.strip) + " ";
      ASSERT_EQ(read.size(), cards.size()) << "column " << c << ": " << kinds;
      for (std::size_t i = 0; i < cards.size(); ++i) {
        const bool top = i + 1 == cards.size();
        const char kind = cards[i].faceUp ? 'u' : top ? 'c' : 'd';
        EXPECT_EQ(read[i].kind, kind) << "column " << c << " card " << i;
        EXPECT_EQ(read[i].y, ColumnCardRef(s.game, c, static_cast<int>(i)).y)
            << "column " << c << " card " << i;
        if (kind != 'd') {
          const int step =
              top ? 0 : ColumnCardRef(s.game, c, static_cast<int>(i) + 1).y - read[i].y;
          EXPECT_EQ(read[i].strip, step) << "column " << c << " card " << i;
        }
      }
    }
  }
}

TEST(TableGeometry, StackingStepsAndCompression) {
  const TableState s = Fixture();
  auto step = [&](int c, int i) {
    return ColumnCardRef(s.game, c, i + 1).y - ColumnCardRef(s.game, c, i).y;
  };
  // Face-down: 6, then 5 and 6 by turns.
  EXPECT_EQ(step(0, 0), 6);
  EXPECT_EQ(step(0, 1), 5);
  EXPECT_EQ(step(0, 2), 6);
  EXPECT_EQ(step(0, 3), 5);
  EXPECT_EQ(step(1, 2), 23);  // face-up at full step
  EXPECT_EQ(step(5, 5), 15);  // compressed, still readable
  EXPECT_LT(step(6, 5), 14);  // compressed below 14 rows
  EXPECT_GE(step(6, 5), layout::kMinFaceUpStep);
  // Long columns end above the stock.
  for (int c : {5, 6}) {
    const int last = static_cast<int>(s.game.columns[c].size()) - 1;
    EXPECT_LT(layout::CardRect(ColumnCardRef(s.game, c, last)).bottom, layout::kStockTop) << c;
  }
}

// Ink of either colour, in a window rectangle.
int Ink(const Image& img, Rect r) {
  return CountColour(img, r, palette::kRedInk, kInkTol) +
         CountColour(img, r, palette::kDarkInk, kInkTol);
}

TEST(TableGeometry, InkOnlyInsideRankAndSuitRectangles) {
  const TableState s = Fixture();
  const Image img = RenderTable(s);
  int glyphsChecked = 0;
  for (int c = 0; c < kPileCount; ++c) {
    const auto& cards = s.game.columns[c];
    for (std::size_t i = 0; i < cards.size(); ++i) {
      if (!cards[i].faceUp) continue;
      const int x = SampleX(c);
      const int y = ColumnCardRef(s.game, c, static_cast<int>(i)).y;
      const bool top = i + 1 == cards.size();
      const int strip = top ? 23 : ColumnCardRef(s.game, c, static_cast<int>(i) + 1).y - y;
      const Rect card = layout::CardRect(Point{layout::ColumnX(c), y});
      const Rect rankRect{x - 45, y, x - 25, y + 12};
      const Rect suitRect{x - 25, y, x - 8, y + 12};
      // The visible band of this card: from its face's first row to the next card's outline.
      for (int yy = y - 1; yy <= y + strip - 3; ++yy) {
        for (int xx = card.left; xx <= card.right; ++xx) {
          const Point p{xx, yy};
          if (rankRect.Contains(p) || suitRect.Contains(p)) continue;
          ASSERT_EQ(Ink(img, Rect{xx, yy, xx, yy}), 0)
              << "column " << c << " card " << i << " at " << xx << "," << yy;
        }
      }
      if (strip < 14) continue;  // the reader takes these from its model
      if (cards[i].bonus) {
        EXPECT_EQ(Ink(img, rankRect), 0);
        EXPECT_GT(CountColour(img, rankRect, palette::kColumnFaceMark, kColumnMarkTol), 7);
        continue;
      }
      const Rgb ink = cards[i].IsRed() ? palette::kRedInk : palette::kDarkInk;
      EXPECT_EQ(CountColour(img, rankRect, palette::kRedInk, kInkTol) > 0, cards[i].IsRed());
      const std::size_t figures = cards[i].rank == 10 ? 2 : 1;
      EXPECT_EQ(Glyphs(img, rankRect, ink, kInkTol).size(), figures)
          << "column " << c << " card " << i;
      EXPECT_EQ(Glyphs(img, suitRect, ink, kInkTol).size(), 1u) << "column " << c << " card " << i;
      EXPECT_FALSE(probe::InkOnRow(img, rankRect, rankRect.bottom, ink, kInkTol));
      EXPECT_FALSE(probe::InkOnRow(img, suitRect, suitRect.bottom, ink, kInkTol));
      if (figures == 2) {  // 1 and 0 with one blank column between them
        const auto g = Glyphs(img, rankRect, ink, kInkTol);
        EXPECT_EQ(g[1].first - g[0].last, 2);
      }
      ++glyphsChecked;
    }
  }
  EXPECT_GT(glyphsChecked, 20);
}

TEST(TableGeometry, StockSlotsAtTheReaderRectangles) {
  struct SlotRects {
    Rect rank, suit;
  };
  const Point a = layout::kAnchor;
  const SlotRects rects[kSlotCount] = {
      {layout::Around(a, -176, -195, -158, -177), layout::Around(a, -159, -193, -145, -180)},
      {layout::Around(a, -110, -194, -92, -178), layout::Around(a, -93, -192, -79, -181)},
      {layout::Around(a, -43, -194, -25, -177), layout::Around(a, -26, -192, -12, -180)},
      {layout::Around(a, -176, -108, -158, -90), layout::Around(a, -159, -106, -145, -93)},
      {layout::Around(a, -110, -108, -92, -90), layout::Around(a, -93, -106, -79, -93)},
  };
  // Every slot showing every kind of card keeps its glyphs inside both rectangles.
  TableState s = Fixture();
  for (int rank = kAce; rank <= kKing; ++rank) {
    const bool red = rank % 2 == 1;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      s.game.slots[slot] = StockSlot{
          {TableCard{rank, red ? Suit::kHearts : Suit::kClubs, true, false}}, true, false};
    }
    const Image img = RenderTable(s);
    const Rgb ink = red ? palette::kRedInk : palette::kDarkInk;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      EXPECT_EQ(CountColour(img, rects[slot].rank, palette::kRedInk, kInkTol) > 0, red);
      EXPECT_EQ(Glyphs(img, rects[slot].rank, ink, kInkTol).size(), rank == 10 ? 2u : 1u)
          << slot << " " << rank;
      EXPECT_EQ(Glyphs(img, rects[slot].suit, ink, kInkTol).size(), 1u) << slot << " " << rank;
      EXPECT_FALSE(probe::InkOnRow(img, rects[slot].rank, rects[slot].rank.bottom, ink, kInkTol));
      EXPECT_FALSE(probe::InkOnRow(img, rects[slot].suit, rects[slot].suit.bottom, ink, kInkTol));
    }
  }
  // The fixture's closed, bonus and empty slots.
  const Image img = RenderTable(Fixture());
  EXPECT_GE(CountColour(img, rects[1].rank, palette::kPurple, kPurpleTol), 3);
  EXPECT_EQ(Ink(img, rects[2].rank), 0);
  EXPECT_GT(CountColour(img, rects[2].rank, palette::kSlotFaceMark, kSlotMarkTol), 5);
  EXPECT_EQ(Ink(img, rects[3].rank), 0);
  EXPECT_EQ(CountColour(img, rects[3].rank, palette::kPurple, kPurpleTol), 0);
  EXPECT_LE(CountColour(img, rects[3].rank, palette::kSlotFaceMark, kSlotMarkTol), 5);
  for (int slot : {0, 4})
    EXPECT_EQ(CountColour(img, rects[slot].rank, palette::kPurple, kPurpleTol), 0);
}

TEST(TableGeometry, FreeCellsLockedOpenAndHolding) {
  const Point a = layout::kAnchor;
  const Rect paleA = layout::Around(a, -489, -121, -471, -103),
             paleB = layout::Around(a, -411, -121, -393, -103);
  const Rect whiteA = layout::Around(a, -445, -116, -427, -98),
             whiteB = layout::Around(a, -368, -119, -350, -101);
  const Rect rankA = layout::Around(a, -482, -118, -462, -100),
             suitA = layout::Around(a, -462, -117, -446, -101);
  const Rect rankB = layout::Around(a, -406, -118, -385, -100),
             suitB = layout::Around(a, -385, -117, -369, -101);
  constexpr int kCellWhiteTol = 25;

  const Image img = RenderTable(Fixture());
  // A holds the ten of diamonds, B is open and empty.
  EXPECT_GE(CountColour(img, whiteA, palette::kWhite, kCellWhiteTol), 5);
  EXPECT_EQ(Glyphs(img, rankA, palette::kRedInk, kInkTol).size(), 2u);
  EXPECT_EQ(Glyphs(img, suitA, palette::kRedInk, kInkTol).size(), 1u);
  EXPECT_GE(CountColour(img, paleB, palette::kPaleCell, kPaleTol), 5);
  EXPECT_LT(CountColour(img, whiteB, palette::kWhite, kCellWhiteTol), 5);

  // Every rank in cell B stays inside B's rectangles.
  TableState s = Fixture();
  for (int rank = kAce; rank <= kKing; ++rank) {
    s.game.cells[1] = TableCard{rank, Suit::kSpades, true, false};
    const Image b = RenderTable(s);
    EXPECT_EQ(Glyphs(b, rankB, palette::kDarkInk, kInkTol).size(), rank == 10 ? 2u : 1u) << rank;
    EXPECT_EQ(Glyphs(b, suitB, palette::kDarkInk, kInkTol).size(), 1u) << rank;
    EXPECT_GE(CountColour(b, whiteB, palette::kWhite, kCellWhiteTol), 5);
  }

  // Before they are granted the cells show neither pale nor white.
  TableState locked = Fixture(std::string(kFixture) + "bonuses 0\ncell A: empty\ncolumn 10:\n");
  const Image l = RenderTable(locked);
  for (const Rect& r : {paleA, paleB})
    EXPECT_LT(CountColour(l, r, palette::kPaleCell, kPaleTol), 5);
  for (const Rect& r : {whiteA, whiteB})
    EXPECT_LT(CountColour(l, r, palette::kWhite, kCellWhiteTol), 5);
}

TEST(TableGeometry, FreeColumnMarkerOnlyOnceGranted) {
  const Image square(layout::kFreeColumnMarkerSize, layout::kFreeColumnMarkerSize, palette::kWhite);
  const Rect region = layout::BonusColumnRegion(layout::kAnchor);
  constexpr int kMarkerTol = 35;
  struct Case {
    const char* extra;
    bool marker;
  };
  const Case cases[] = {
      {"", true},                          // column 10 holds cards
      {"column 10:\n", true},              // granted and empty: the marker square
      {"column 10:\nbonuses 2\n", false},  // not granted yet
      {"column 10:\nbonuses 0\ncell A: empty\n", false},
  };
  for (const auto& c : cases) {
    const TableState s = Fixture(std::string(kFixture) + c.extra);
    const Image img = RenderTable(s);
    EXPECT_EQ(probe::FindImage(img, square, region, kMarkerTol).has_value(), c.marker) << c.extra;
    if (s.game.columns[kFreeColumn].empty()) {
      EXPECT_TRUE(ReadColumn(img, kFreeColumn).empty()) << "an empty free column reads as empty";
    }
  }
}

Image HelpPatch(const Image& img, Point anchor) {
  const int r = layout::kHelpButtonRadius;
  return img.Crop(anchor.x - r, anchor.y - r, anchor.x + r + 1, anchor.y + r + 1);
}

TEST(TableGeometry, HelpButtonLooksAndWhereTheSearchFindsIt) {
  TableState s = Fixture();
  const Image normal = HelpPatch(RenderTable(s), layout::kAnchor);
  s.pointer = layout::kAnchor;
  const Image lit = HelpPatch(RenderTable(s), layout::kAnchor);
  EXPECT_NE(lit, normal);
  s.screen = Screen::kNewGamePrompt;
  const Image dark = HelpPatch(RenderTable(s), layout::kAnchor);
  for (int y = 0; y < normal.Height(); ++y)
    for (int x = 0; x < normal.Width(); ++x) {
      const Rgb n = normal.At(x, y), d = dark.At(x, y);
      ASSERT_EQ(d, (Rgb{static_cast<std::uint8_t>(n.r / 2), static_cast<std::uint8_t>(n.g / 2),
                        static_cast<std::uint8_t>(n.b / 2)}));
    }

  // On every screen the anchor search (normal look at tolerance 45, then lit at 45, then dark
  // at 35; each lenient with 10 % of pixels allowed to differ) first matches that screen's own
  // help button, whatever the pointer lights up.
  const Rect quarter{layout::kWindowWidth / 2, layout::kWindowHeight / 2, layout::kWindowWidth - 1,
                     layout::kWindowHeight - 1};
  for (Screen screen :
       {Screen::kSplash, Screen::kPlaying, Screen::kHelp, Screen::kPause, Screen::kNewGamePrompt,
        Screen::kOkMessage, Screen::kScore, Screen::kLevelUp}) {
    for (bool pointerOnButton : {false, true}) {
      TableState t = Fixture();
      t.screen = screen;
      if (pointerOnButton) t.pointer = t.Anchor();
      const Image frame = RenderTable(t);
      std::optional<Point> found;
      for (const auto& [look, tol] :
           {std::pair{&normal, 45}, std::pair{&lit, 45}, std::pair{&dark, 35}}) {
        found = probe::FindImageLenient(frame, *look, quarter, tol, 10);
        if (found) break;
      }
      ASSERT_TRUE(found.has_value()) << ScreenName(screen);
      EXPECT_EQ(*found, t.Anchor()) << ScreenName(screen) << (pointerOnButton ? " lit" : "");
    }
  }
}

TEST(TableGeometry, LossMarkerOnlyOnALostScore) {
  TableState s = Fixture();
  s.screen = Screen::kScore;
  const Rect r = layout::LossMarkerRegion(layout::kAnchor);
  s.lastGameWon = false;
  EXPECT_GE(CountColour(RenderTable(s), r, palette::kLossMarker, kLossTol), 10);
  s.lastGameWon = true;
  EXPECT_LT(CountColour(RenderTable(s), r, palette::kLossMarker, kLossTol), 10);
}

// The whole frame of a fixed state, pinned: a change to any pixel of the look must be
// deliberate, since the assistant's reference pictures are captured from these frames.
TEST(TableGeometry, FramesArePinned) {
  auto hash = [](const Image& img) {
    std::uint64_t h = 1469598103934665603ULL;
    for (const std::uint8_t b : img.Bytes()) h = (h ^ b) * 1099511628211ULL;
    return h;
  };
  const Image a = RenderTable(Fixture());
  EXPECT_EQ(a, RenderTable(Fixture()));
  EXPECT_EQ(hash(a), 0x5414effb302e20b8ULL) << std::hex << hash(a);
}

}  // namespace
}  // namespace brovik::table
