/*
 * Renders the practice table in fixed states and cuts out of its frames the reference images and
 * the glyph table that the recognisers load. CaptureReferenceImages takes each ReferenceSpec,
 * captures a frame of its state at its depth and crops its rectangle. CaptureGlyphTable renders
 * frames of uniform and random tables. CollectFrame cuts each visible card's rank and suit
 * rectangles the way the recogniser does and hands them to a GlyphCollector. The collector keeps
 * one copy of each distinct glyph per set and flattens them into the word table that
 * GlyphTableText formats. Fixed seeds and ordered containers make repeated runs produce the same
 * output.
 */
#include "tools/recognition/reference_capture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "recognition/bitmap_toolkit.h"
#include "recognition/board_geometry.h"
#include "recognition/reference_images.h"
#include "recognition/text_recog.h"
#include "table/layout.h"
#include "table/table_renderer.h"
#include "tools/recognition/table_fixture.h"

namespace brovik {

namespace {

namespace lay = table::layout;
using table::Point;
using table::Screen;
using table::TableState;

// Frames are captured at this depth unless a spec asks for kHighColourDepth, which is what the
// 16-bit references are cut from.
constexpr int kNormalDepth = 32;
constexpr int kHighColourDepth = 16;

// A plain card table: one face-up card per column, nothing granted.
TableState BaseState() {
  // A fixed seed keeps the base table the same on every run. The free column and the cells are
  // then emptied, and the pointer is put outside the frame, so that unlike the Lit specs no
  // control is under it.
  TableState s = RandomTableState(1, table::Preset::kRainy);
  s.game.bonusesGranted = 0;
  s.game.columns[table::kFreeColumn].clear();
  s.game.cells = {};
  s.pointer = Point{-1, -1};
  return s;
}

// The pointer defaults to outside the frame; the Lit specs pass a point inside the control so that
// it is drawn in its lit state.
TableState WithScreen(Screen screen, Point pointer = {-1, -1}) {
  TableState s = BaseState();
  s.screen = screen;
  s.pointer = pointer;
  return s;
}

// Integer division truncates, e.g. Rect{10, 20, 15, 25} gives (12, 22).
Point Centre(table::Rect r) {
  return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// One reference image: its number, a factory for the table state that shows it, and the rectangle
// of the captured frame to keep (top-left plus width and height). The frame is taken at `depth`
// bits per pixel.
struct ReferenceSpec {
  int number;
  std::function<TableState()> state;
  Point topLeft;
  int width, height;
  int depth = kNormalDepth;
};

std::vector<ReferenceSpec> ReferenceSpecs() {
  const Point a = lay::kAnchor;
  // The help button's square is centred on the anchor: it reaches kHelpButtonRadius pixels to each
  // side, plus the centre pixel, so a radius of 8 gives a 17-pixel side.
  const Point help{a.x - lay::kHelpButtonRadius, a.y - lay::kHelpButtonRadius};
  const int helpSide = 2 * lay::kHelpButtonRadius + 1;
  const table::Rect newGame = lay::kNewGameButton;
  const table::Rect yes = lay::kPromptYes;
  const table::Rect bar = lay::kNewDealBar;
  const Point splash = Centre(lay::kSplashButton);
  const Point page = Centre(lay::kPageButton);
  const Point ok = Centre(lay::kOkButton);
  // Sets the move and open counts that the new-deal bar is drawn under, with the pointer placed as
  // given.
  const auto newDeal = [](Point pointer) {
    TableState s = BaseState();
    s.game.moves = 0;
    s.game.opens = table::kNewDealBarOpens;
    s.pointer = pointer;
    return s;
  };
  const auto popup = [](table::Popup p) {
    TableState s = BaseState();
    s.popup = p;
    return s;
  };
  // Granting every bonus opens the free column, so its marker is drawn.
  const auto freeColumn = [] {
    TableState s = BaseState();
    s.game.bonusesGranted = table::kBonusCount;
    return s;
  };
  return {
      {kImageLogo16Bit, [=] { return popup(table::Popup::kB); }, lay::kPopupBCornerTopLeft, 48, 25,
       kHighColourDepth},
      {kImageBlueCorner, [=] { return popup(table::Popup::kB); }, lay::kPopupBCornerTopLeft, 48,
       25},
      {kImageNewGameButton,
       [] { return WithScreen(Screen::kNewGamePrompt); },
       {yes.left + 13, yes.top},
       123,
       8},
      {kImageNewGameButtonLit,
       [=] { return WithScreen(Screen::kNewGamePrompt, Centre(yes)); },
       {yes.left + 13, yes.top},
       123,
       8},
      {kImageOkCaption16Bit, [=] { return popup(table::Popup::kB); }, lay::kPopupBCaptionTopLeft,
       18, 11, kHighColourDepth},
      {kImageOkCaption, [=] { return popup(table::Popup::kB); }, lay::kPopupBCaptionTopLeft, 18,
       11},
      {kImageHelpButton, [] { return WithScreen(Screen::kPlaying); }, help, helpSide, helpSide},
      {kImagePopupPattern, [=] { return popup(table::Popup::kA); }, lay::kPopupACloseTopLeft, 19,
       7},
      {kImageOkButton, [] { return WithScreen(Screen::kOkMessage); }, {ok.x - 7, ok.y - 7}, 15, 15},
      {kImagePlayingBar,
       [] { return WithScreen(Screen::kPlaying); },
       {newGame.left + 24, newGame.top},
       52,
       5},
      {kImagePlayingBarLit,
       [=] { return WithScreen(Screen::kPlaying, Centre(newGame)); },
       {newGame.left + 24, newGame.top},
       52,
       5},
      {kImageHelpButtonLit, [=] { return WithScreen(Screen::kPlaying, a); }, help, helpSide,
       helpSide},
      {kImageBonusColumnMarker, freeColumn, lay::kFreeColumnMarkerTopLeft,
       lay::kFreeColumnMarkerSize, lay::kFreeColumnMarkerSize},
      {kImageHelpButtonDark, [] { return WithScreen(Screen::kScore); }, help, helpSide, helpSide},
      {kImageScoreButton,
       [] { return WithScreen(Screen::kScore); },
       {lay::kScoreButton.left, lay::kScoreButton.top},
       48,
       38},
      {kImageScoreButtonLit,
       [] { return WithScreen(Screen::kScore, Centre(lay::kScoreButton)); },
       {lay::kScoreButton.left, lay::kScoreButton.top},
       48,
       38},
      {kImageLevelUpButton,
       [] { return WithScreen(Screen::kLevelUp); },
       {lay::kLevelUpButton.left, lay::kLevelUpButton.top},
       75,
       41},
      {kImageLevelUpButtonLit,
       [] { return WithScreen(Screen::kLevelUp, Centre(lay::kLevelUpButton)); },
       {lay::kLevelUpButton.left, lay::kLevelUpButton.top},
       75,
       41},
      {kImageNewDealBar,
       [=] {
         // Pointer outside the frame: the unlit bar.
         return newDeal({-1, -1});
       },
       {bar.left + 27, bar.top},
       96,
       7},
      {kImageNewDealBarLit, [=] { return newDeal(Centre(bar)); }, {bar.left + 27, bar.top}, 96, 7},
      {kImageContinueCaption,
       [] { return WithScreen(Screen::kSplash); },
       {splash.x - 42, splash.y - 4},
       85,
       8},
      {kImageContinueCaptionLit,
       [=] { return WithScreen(Screen::kSplash, splash); },
       {splash.x - 42, splash.y - 4},
       85,
       8},
      {kImageBackToGame,
       [] { return WithScreen(Screen::kHelp); },
       {page.x - 41, page.y - 4},
       82,
       9},
      {kImageBackToGameLit,
       [=] { return WithScreen(Screen::kHelp, page); },
       {page.x - 41, page.y - 4},
       83,
       9},
      {kImageContinueGame,
       [] { return WithScreen(Screen::kPause); },
       {page.x - 39, page.y - 4},
       78,
       9},
      {kImageContinueGameLit,
       [=] { return WithScreen(Screen::kPause, page); },
       {page.x - 41, page.y - 4},
       83,
       8},
  };
}

// --- Glyphs ---

// The glyphs of one rectangle of a frame, cut as the recognizer cuts them.
std::vector<Image> GlyphsAt(const Image& frame, const Rect& rect, Rgb ink) {
  // Crops the rectangle, turns it into ink against card paper within kInkTolerance, and splits it
  // into glyphs at kGlyphGap. These are the same constants the reader uses, so stored glyphs match
  // what it cuts at run time.
  const Image bits = Binarise(CropBitmap(frame, rect), ink, kCardPaper, kInkTolerance).image;
  return TextRecog::CutGlyphs(bits, ink, kGlyphGap, kTrimGlyphs);
}

// The characters a rank is drawn with: a ten as its two figures, each stored as "T".
std::string RankGlyphs(int rank) {
  // A ten is drawn as two figures, so it needs two characters: Add only stores glyphs when their
  // count equals the count of characters.
  if (rank == 10) return "TT";
  return std::string(1, table::RankChar(rank));
}

char SuitGlyph(table::Suit suit) {
  // Shifts the suit character from lower to upper case, e.g. 's' - 'a' + 'A' gives 'S'.
  return static_cast<char>(table::SuitChar(suit) - 'a' + 'A');
}

// Collects glyphs per set number; a set is one kind of rectangle (column ranks, slot suits and so
// on).
class GlyphCollector {
 public:
  // Stores each glyph under its character unless the set holds the same glyph already.
  void Add(int set, const std::vector<Image>& glyphs, const std::string& characters) {
    // A size mismatch drops every glyph of the call, since none of them can be paired with a
    // character.
    if (glyphs.size() != characters.size()) return;  // covered or cut: not this character
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      // An empty glyph ends the call; glyphs stored earlier in the same call are kept.
      if (glyphs[i].Empty()) return;
      const std::vector<std::int32_t> words =
          GlyphTableWords(EncodeGlyph(glyphs[i], kCardPaper), characters[i]);
      if (words.empty()) continue;
      std::vector<std::vector<std::int32_t>>& stored = sets_[set];
      // Duplicates are compared word for word, so a glyph drawn the same way in many frames is
      // stored once.
      if (std::find(stored.begin(), stored.end(), words) == stored.end()) stored.push_back(words);
    }
  }

  std::vector<std::int32_t> Table() const {
    std::vector<std::int32_t> table;
    for (const auto& [set, glyphs] : sets_) {
      // Each set starts with a header of its number, kGlyphThreshold and 0, and ends with
      // kGlyphSectionEnd. std::map visits the sets in ascending number, which keeps the table's
      // order fixed.
      table.insert(table.end(), {set, kGlyphThreshold, 0});
      // Grouped by character, in the order first seen within each character.
      std::vector<std::vector<std::int32_t>> sorted = glyphs;
      // Orders entries by their last word, descending; the stable sort keeps first-seen order
      // among entries with an equal last word.
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](const auto& a, const auto& b) { return a.back() > b.back(); });
      for (const auto& g : sorted) table.insert(table.end(), g.begin(), g.end());
      table.push_back(kGlyphSectionEnd);
    }
    return table;
  }

 private:
  std::map<int, std::vector<std::vector<std::int32_t>>> sets_;
};

Rgb InkOf(const table::TableCard& card) {
  return card.IsRed() ? kRedInk : kDarkInk;
}

// Captures one frame of `state` and feeds the collector every readable card face in it. The free
// column counts only when open. Face-down and bonus cards are skipped, as are slots that are
// empty, bonus or closed, and cells that are closed or empty.
void CollectFrame(GlyphCollector& out, const TableState& state) {
  const Image frame = CaptureTableFrame(state);
  const table::GameState& game = state.game;
  // Slot and cell rectangles are given relative to the anchor and are offset by it into frame
  // coordinates.
  const brovik::Point anchor{lay::kAnchor.x, lay::kAnchor.y};
  const int originX = lay::kBoardOrigin.x;
  for (int c = 0; c < table::kPileCount; ++c) {
    if (c == table::kFreeColumn && !game.FreeColumnOpen()) continue;
    const auto& cards = game.columns[static_cast<std::size_t>(c)];
    for (std::size_t i = 0; i < cards.size(); ++i) {
      const table::TableCard& card = cards[i];
      if (!card.faceUp || card.bonus) continue;
      const int x = ColumnSampleX(originX, c);
      // A card's y depends on its index and on how the table steps the column, so each card is
      // measured separately.
      const int y = table::ColumnCardRef(game, c, static_cast<int>(i)).y;
      out.Add(kSetColumnRanks, GlyphsAt(frame, ColumnRankRect(x, y), InkOf(card)),
              RankGlyphs(card.rank));
      // Ranks share one set across colours, but suits go to separate red and black sets.
      out.Add(card.IsRed() ? kSetColumnRedSuits : kSetColumnBlackSuits,
              GlyphsAt(frame, ColumnSuitRect(x, y), InkOf(card)),
              std::string(1, SuitGlyph(card.suit)));
    }
  }
  for (int s = 0; s < table::kSlotCount; ++s) {
    const table::StockSlot& slot = game.slots[static_cast<std::size_t>(s)];
    if (slot.Empty() || slot.bonus || !slot.open) continue;
    // Only the front card of a slot is read.
    const table::TableCard& card = slot.cards.front();
    const SlotGeometry& g = kSlotGeometry[static_cast<std::size_t>(s)];
    out.Add(kSetSlotRanks, GlyphsAt(frame, g.rank.Offset(anchor), InkOf(card)),
            RankGlyphs(card.rank));
    out.Add(kSetSlotSuits, GlyphsAt(frame, g.suit.Offset(anchor), InkOf(card)),
            std::string(1, SuitGlyph(card.suit)));
  }
  for (int i = 0; i < table::kCellCount; ++i) {
    const auto& cell = game.cells[static_cast<std::size_t>(i)];
    if (!game.CellOpen(i) || !cell) continue;
    const CellGeometry& g = kCellGeometry[static_cast<std::size_t>(i)];
    out.Add(kSetCellRanks, GlyphsAt(frame, g.rank.Offset(anchor), InkOf(*cell)),
            RankGlyphs(cell->rank));
    out.Add(kSetCellSuits, GlyphsAt(frame, g.suit.Offset(anchor), InkOf(*cell)),
            std::string(1, SuitGlyph(cell->suit)));
  }
}

// Frames that show every rank of every suit in every column, slot and cell, at every step
// the table stacks face-up cards with.
constexpr int kGlyphSourceFrames = 400;
// Random frame i uses seed kGlyphSeedBase + i, so the random tables repeat from run to run.
constexpr std::uint64_t kGlyphSeedBase = 0x61797068'00000000ULL;

}  // namespace

std::vector<CapturedImage> CaptureReferenceImages() {
  std::vector<CapturedImage> out;
  for (const ReferenceSpec& spec : ReferenceSpecs()) {
    const Image frame = CaptureTableFrame(spec.state(), spec.depth);
    out.push_back(
        {spec.number, frame.Crop(spec.topLeft.x, spec.topLeft.y, spec.topLeft.x + spec.width,
                                 spec.topLeft.y + spec.height)});
  }
  // The specs are not listed in number order, so the images are sorted to give the number order
  // the header promises.
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.number < b.number; });
  return out;
}

// First, 13 ranks by 4 suits make 52 uniform tables. Each puts that card in every column, fills
// every slot with kCardsPerDeal copies and puts it in both cells, with the free column opened.
// This way each rank and suit is seen at least once in every place.
std::vector<std::int32_t> CaptureGlyphTable() {
  GlyphCollector collector;
  // Every card in every place: each rank and suit once per column, slot and cell.
  for (int rank = 1; rank <= 13; ++rank) {
    for (int suit = 0; suit < 4; ++suit) {
      TableState s = BaseState();
      s.game.bonusesGranted = table::kBonusCount;
      const table::TableCard card{rank, static_cast<table::Suit>(suit), true, false};
      for (auto& column : s.game.columns) column.assign(1, card);
      for (auto& slot : s.game.slots) {
        slot.cards.assign(table::kCardsPerDeal, card);
        slot.open = true;
        slot.bonus = false;
      }
      s.game.cells = {card, card};
      CollectFrame(collector, s);
    }
  }
  // Random tables: the same cards under the steps of short and compressed columns.
  for (int i = 0; i < kGlyphSourceFrames; ++i)
    CollectFrame(collector,
                 RandomTableState(kGlyphSeedBase + static_cast<std::uint64_t>(i),
                                  i % 2 ? table::Preset::kClassic : table::Preset::kRainy));
  return collector.Table();
}

// Looks the number up in kNames; a number that is not listed gives "<number>-reference.bmp".
std::string ReferenceFileName(int number) {
  static constexpr std::pair<int, std::string_view> kNames[] = {
      {kImageLogo16Bit, "logo-16bit"},
      {kImageBlueCorner, "blue-corner"},
      {kImageNewGameButton, "new-game-button"},
      {kImageNewGameButtonLit, "new-game-button-lit"},
      {kImageOkCaption16Bit, "ok-caption-16bit"},
      {kImageOkCaption, "ok-caption"},
      {kImageHelpButton, "help-button"},
      {kImagePopupPattern, "popup-pattern"},
      {kImageOkButton, "ok-button"},
      {kImagePlayingBar, "playing-bar"},
      {kImagePlayingBarLit, "playing-bar-lit"},
      {kImageHelpButtonLit, "help-button-lit"},
      {kImageBonusColumnMarker, "bonus-column-marker"},
      {kImageHelpButtonDark, "help-button-dark"},
      {kImageScoreButton, "score-button"},
      {kImageScoreButtonLit, "score-button-lit"},
      {kImageLevelUpButton, "level-up-button"},
      {kImageLevelUpButtonLit, "level-up-button-lit"},
      {kImageNewDealBar, "new-deal-bar"},
      {kImageNewDealBarLit, "new-deal-bar-lit"},
      {kImageContinueCaption, "continue-caption"},
      {kImageContinueCaptionLit, "continue-caption-lit"},
      {kImageBackToGame, "back-to-game"},
      {kImageBackToGameLit, "back-to-game-lit"},
      {kImageContinueGame, "continue-game"},
      {kImageContinueGameLit, "continue-game-lit"},
  };
  std::string name = "reference";
  for (const auto& [n, what] : kNames)
    if (n == number) name = what;
  return std::to_string(number) + "-" + name + ".bmp";
}

std::string GlyphTableText(const std::vector<std::int32_t>& table) {
  return FormatGlyphText(table);
}

}  // namespace brovik
