#pragma once
// Test helpers: a card table painted for tests, with a pixel font of its own and the glyph
// table that reads that font, so that reading can be tested without the practice table.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/notation.h"
#include "platform/image.h"
#include "recognition/text_recog.h"
#include "synthetic_game.h"

namespace brovik::testing {

inline constexpr Rgb kFelt{0, 90, 40};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kRedInk{180, 0, 0};
inline constexpr Rgb kDarkInk{51, 51, 51};
inline constexpr Rgb kCardEdge{120, 120, 120};  // far from the dark ink
inline constexpr Rgb kCardPicture{0, 100, 0};
inline constexpr Rgb kBlueBack{85, 184, 218};
inline constexpr Rgb kMagentaBack{183, 16, 126};
inline constexpr Rgb kPurpleBack{117, 16, 174};
inline constexpr Rgb kPaleCell{213, 255, 255};
inline constexpr Rgb kColumnFaceMark{199, 208, 215};
inline constexpr Rgb kSlotFaceMark{146, 163, 176};

// A 5 x 7 pixel font.
inline const std::map<char, std::array<const char*, 7>>& Font() {
  static const std::map<char, std::array<const char*, 7>> font = {
      {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
      {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
      {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
      {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
      {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
      {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
      {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
      {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
      {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
      {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
      {'J', {"..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##.."}},
      {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
      {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
      {'D', {"..#..", ".###.", "#####", "#####", "#####", ".###.", "..#.."}},
      {'H', {".#.#.", "#####", "#####", "#####", ".###.", "..#..", "..#.."}},
      {'S', {"..#..", ".###.", "#####", "#####", "..#..", ".###.", "#####"}},
      {'C', {".###.", ".###.", "#.#.#", "#####", "#.#.#", "..#..", ".###."}},
  };
  return font;
}

inline void DrawGlyph(Image& img, int x, int y, char c, Rgb ink) {
  const auto& rows = Font().at(c);
  for (int r = 0; r < 7; ++r)
    for (int k = 0; k < 5; ++k)
      if (rows[r][k] == '#') img.Set(x + k, y + r, ink);
}

// The characters of a rank as drawn: a ten is the figures 1 and 0.
inline std::string RankText(int rank) {
  static const char* kTexts[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
  return kTexts[rank - kRankAce];
}
inline char SuitChar(int suit) {
  return "DHSC"[suit - kSuitDiamonds];
}
inline Rgb InkOf(int suit) {
  return suit == kSuitDiamonds || suit == kSuitHearts ? kRedInk : kDarkInk;
}

// Draws text with one blank column between glyphs.
inline void DrawText(Image& img, int x, int y, const std::string& text, Rgb ink) {
  for (const char c : text) {
    DrawGlyph(img, x, y, c, ink);
    x += 6;
  }
}

// A glyph table of the font: every rank set holds A-9, J, Q, K, and the figures 1 and 0 as
// "T"; every suit set its suits.
inline std::vector<std::int32_t> FontGlyphTable() {
  std::vector<std::int32_t> table;
  const auto add = [&](int set, const std::string& chars, bool withTen) {
    table.insert(table.end(), {set, 65, 0});
    std::string all = chars;
    if (withTen) all += "10";
    for (const char c : all) {
      // Cut as the recognizer cuts glyphs read from the screen.
      Image g(9, 10, kWhite);
      DrawGlyph(g, 2, 1, c, kDarkInk);
      const Image glyph = TextRecog::CutGlyphs(g, kDarkInk, 1, true).at(0);
      const char stored = c == '1' || c == '0' ? 'T' : c;
      const auto words = GlyphTableWords(EncodeGlyph(glyph, kWhite), stored);
      table.insert(table.end(), words.begin(), words.end());
    }
    table.push_back(kGlyphSectionEnd);
  };
  const std::string ranks = "A23456789JQK";
  add(2004, ranks, true);
  add(2006, "DH", false);
  add(2007, ranks, true);
  add(2008, ranks, true);
  add(2009, "CS", false);
  add(2011, "CDHS", false);
  add(2012, "CDHS", false);
  return table;
}

struct PaintOptions {
  bool bonusMarker = false;
  // Distance from a column card's top to the next card's top, by (column, card index).
  std::map<std::pair<int, int>, int> strips;
  // Paint a card other than the layout's at (column, card index): the screen shows it.
  std::map<std::pair<int, int>, Card> shown;
  // Draw these characters in place of a column card's rank, by (column, card index).
  std::map<std::pair<int, int>, std::string> rankTexts;
  // Column cards drawn without their suit symbol, by (column, card index).
  std::set<std::pair<int, int>> hiddenSuits;
};

inline constexpr int kDefaultStrip = 20;

// Paints the card table of `layout` for the anchor `a` into `img` (window coordinates).
inline void PaintTable(Image& img, Point a, const BoardLayout& layout,
                       const PaintOptions& options = {}) {
  DrawCentred(img, kImageHelpButton, a.x, a.y);
  DrawCentred(img, kImagePlayingBar, a.x - 712, a.y);
  if (options.bonusMarker) DrawCentred(img, kImageBonusColumnMarker, a.x + 3, a.y - 562);
  const Point origin{a.x - 723, a.y - 570};
  for (int i = 0; i < layout.columnCount; ++i) {
    const CardSet& column = layout.columns[static_cast<std::size_t>(i)];
    const int x = origin.x + 72 * i + (i == 0 ? -1 : 0) + (i >= 5 ? 1 : 0);
    int y = origin.y;
    bool shortStep = true;
    for (int k = 0; k < column.GetCount(); ++k) {
      Card card = column[k];
      if (const auto it = options.shown.find({i, k}); it != options.shown.end()) card = it->second;
      if (card.rank == kRankFaceDown) {
        img.FillRect(x - 50, y - 2, x + 21, y + 80, kBlueBack);
        if (y == origin.y) {
          y += 6;
        } else {
          y += shortStep ? 5 : 6;
          shortStep = !shortStep;
        }
        continue;
      }
      img.FillRect(x - 50, y - 2, x + 21, y - 1, kCardEdge);
      if (card.rank == kRankClosed) {
        // The back's pattern ends in a dark band, where the column ends when nothing covers it.
        img.FillRect(x - 50, y - 1, x + 21, y + 80, kCardPicture);
        img.FillRect(x - 50, y - 1, x + 21, y + 20, kMagentaBack);
      } else {
        img.FillRect(x - 50, y - 1, x + 21, y + 80, kWhite);
        img.FillRect(x - 10, y + 20, x + 11, y + 61, kCardPicture);
        if (card.rank == kRankPlaceholder) {
          img.FillRect(x - 40, y + 3, x - 35, y + 8, kColumnFaceMark);
        } else {
          const auto text = options.rankTexts.find({i, k});
          DrawText(img, x - 43, y + 2,
                   text != options.rankTexts.end() ? text->second : RankText(card.rank),
                   InkOf(card.suit));
          if (!options.hiddenSuits.contains({i, k}))
            DrawGlyph(img, x - 22, y + 2, SuitChar(card.suit), InkOf(card.suit));
        }
      }
      const auto strip = options.strips.find({i, k});
      y += strip != options.strips.end() ? strip->second : kDefaultStrip;
    }
  }
  // Stock slots.
  constexpr int kSlotRank[5][2] = {
      {-176, -195}, {-110, -194}, {-43, -194}, {-176, -108}, {-110, -108}};
  for (int s = 0; s < kStockSlotCount; ++s) {
    const Card& slot = layout.stockSlots[static_cast<std::size_t>(s)];
    const int left = a.x + kSlotRank[s][0];
    const int top = a.y + kSlotRank[s][1];
    if (slot.rank == kRankFaceDown) continue;
    if (slot.rank == kRankClosed) {
      img.FillRect(left - 2, top - 2, left + 36, top + 20, kPurpleBack);
      continue;
    }
    img.FillRect(left - 2, top - 2, left + 36, top + 20, kWhite);
    if (slot.rank == kRankPlaceholder) {
      img.FillRect(left + 3, top + 3, left + 7, top + 7, kSlotFaceMark);
    } else {
      DrawText(img, left + 2, top + 2, RankText(slot.rank), InkOf(slot.suit));
      DrawGlyph(img, left + 19, top + 3, SuitChar(slot.suit), InkOf(slot.suit));
    }
  }
  // Free cells: rank rectangle left and top relative to the anchor.
  constexpr int kCellRank[2][2] = {{-482, -118}, {-406, -118}};
  for (int c = 0; c < kCellCount; ++c) {
    const Card& cell = layout.cells[static_cast<std::size_t>(c)];
    const int left = a.x + kCellRank[c][0];
    const int top = a.y + kCellRank[c][1];
    if (cell.rank == kRankPlaceholder) {
      img.FillRect(left - 7, top - 3, left + 12, top + 16, kPaleCell);
    } else if (IsFaceRank(cell.rank)) {
      img.FillRect(left - 2, top - 3, left + 60, top + 22, kWhite);
      DrawText(img, left + 2, top + 2, RankText(cell.rank), InkOf(cell.suit));
      DrawGlyph(img, left + 22, top + 3, SuitChar(cell.suit), InkOf(cell.suit));
    }
  }
}

}  // namespace brovik::testing
