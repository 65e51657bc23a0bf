/*
 * Draws captions, card rank figures, suit symbols and the bonus star into an Image from bitmaps
 * kept in code. Font glyphs are per-row bit masks found by character, while ranks, suits and the
 * star are rows of '#' and '.' strings walked by DrawBitmap. Every ink pixel goes through Block as
 * one square sized by scale. TextWidth and DrawTextCentred use the same six-column advance as
 * DrawText, so measured and drawn widths agree.
 */
#include "table/pixel_font.h"

#include <array>
#include <cstdint>

namespace brovik::table {

namespace {

// One entry of the 5 x 7 font: the character it answers to and one byte per row, of which only the
// low five bits are read.
struct FontGlyph {
  char c;
  std::array<std::uint8_t, kFontHeight> rows;  // bit 4 is the leftmost column
};

// Searched in order by FindGlyph, so a character listed twice would only ever use its first entry;
// space has no entry and is therefore drawn blank.
constexpr FontGlyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {';', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {'\'', {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
};

const FontGlyph* FindGlyph(char c) {
  // Lower case is folded onto the capital entry, so 'q' and 'Q' draw the same glyph.
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const auto& g : kFont) {
    if (g.c == c) return &g;
  }
  // Characters absent from kFont give null, and DrawText then advances without ink.
  return nullptr;
}

// Paints one ink pixel of a glyph as a square at (x, y) whose side follows scale; every glyph
// routine draws through here.
void Block(Image& image, int x, int y, int scale, Rgb colour) {
  image.FillRect(x, y, x + scale, y + scale, colour);
}

// Bitmaps written as rows of '#' (ink) and '.' (blank).
template <std::size_t N>
void DrawBitmap(Image& image, Point topLeft, const std::array<const char*, N>& rows, Rgb colour,
                int scale) {
  for (std::size_t r = 0; r < N; ++r) {
    // Each row is read up to its terminator, so rows need not share a width; only '#' draws,
    // anything else leaves the background.
    for (int c = 0; rows[r][c] != '\0'; ++c) {
      if (rows[r][c] == '#')
        Block(image, topLeft.x + c * scale, topLeft.y + static_cast<int>(r) * scale, scale, colour);
    }
  }
}

using RankBitmap = std::array<const char*, kRankGlyphHeight>;

// Index 0 is the figure 0 (used in the ten), 1 the figure 1, then ranks 1 (ace) to 13 by rank.
constexpr RankBitmap kFigure0 = {".#####.", "##...##", "##...##", "##...##", "##...##",
                                 "##...##", "##...##", "##...##", ".#####."};
// Four columns wide against the other figures' seven, so the ten spans 4 + 1 + 7 = 12 columns.
constexpr RankBitmap kFigure1 = {"..##", ".###", "####", "..##", "..##",
                                 "..##", "..##", "..##", "..##"};
// Indexed directly by rank number; index 0 and the ten hold no rows, so they are reached only past
// the ten branch and range checks of RankWidth and DrawRank.
constexpr std::array<RankBitmap, 14> kRanks = {{
    {},  // unused
    {"..###..", ".##.##.", "##...##", "##...##", "#######", "##...##", "##...##", "##...##",
     "##...##"},  // A
    {".#####.", "##...##", ".....##", "....##.", "...##..", "..##...", ".##....", "##.....",
     "#######"},  // 2
    {"######.", ".....##", ".....##", "..####.", ".....##", ".....##", ".....##", "##...##",
     ".#####."},  // 3
    {"....##.", "...###.", "..####.", ".##.##.", "##..##.", "#######", "....##.", "....##.",
     "....##."},  // 4
    {"#######", "##.....", "##.....", "######.", ".....##", ".....##", ".....##", "##...##",
     ".#####."},  // 5
    {"..####.", ".##....", "##.....", "######.", "##...##", "##...##", "##...##", "##...##",
     ".#####."},  // 6
    {"#######", ".....##", "....##.", "....##.", "...##..", "...##..", "..##...", "..##...",
     "..##..."},  // 7
    {".#####.", "##...##", "##...##", ".#####.", "##...##", "##...##", "##...##", "##...##",
     ".#####."},  // 8
    {".#####.", "##...##", "##...##", "##...##", ".######", ".....##", ".....##", "....##.",
     ".####.."},  // 9
    {},           // ten: figures 1 and 0
    {"...####", ".....##", ".....##", ".....##", ".....##", ".....##", "##...##", "##...##",
     ".#####."},  // J
    {".#####.", "##...##", "##...##", "##...##", "##...##", "##.#.##", "##..##.", ".###.##",
     "......#"},  // Q
    {"##...##", "##..##.", "##.##..", "####...", "###....", "####...", "##.##..", "##..##.",
     "##...##"},  // K
}};

constexpr int kTen = 10;

// Counts the first row up to its terminator and takes that as the width, since every row of a
// filled bitmap has the same length; an empty kRanks entry must never be passed here.
int BitmapWidth(const RankBitmap& b) {
  int w = 0;
  while (b[0][w] != '\0') ++w;
  return w;
}

using SuitBitmap = std::array<const char*, kSuitGlyphSize>;
// Indexed by the numeric value of Suit, so this order must match that enumeration.
constexpr std::array<SuitBitmap, 4> kSuits = {{
    {"...###...", "..#####..", "...###...", ".##.#.##.", "#########", "#########", ".##.#.##.",
     "....#....", "...###..."},  // clubs
    {"....#....", "...###...", "..#####..", ".#######.", "#########", ".#######.", "..#####..",
     "...###...", "....#...."},  // diamonds
    {".##...##.", "####.####", "#########", "#########", "#########", ".#######.", "..#####..",
     "...###...", "....#...."},  // hearts
    {"....#....", "...###...", "..#####..", ".#######.", "#########", "#########", ".##.#.##.",
     "....#....", "...###..."},  // spades
}};

constexpr std::array<const char*, kStarSize> kStar = {
    ".....#.....", ".....#.....", "....###....", "....###....", "###########", ".#########.",
    "..#######..", "...#####...", "..###.###..", "..##...##..", ".#.......#."};

}  // namespace

void DrawText(Image& image, Point topLeft, std::string_view text, Rgb colour, int scale) {
  int x = topLeft.x;
  for (char c : text) {
    if (const FontGlyph* g = FindGlyph(c)) {
      for (int r = 0; r < kFontHeight; ++r) {
        for (int col = 0; col < kFontWidth; ++col) {
          // The mask 0x10 >> col takes column 0 from bit 4 and column 4 from bit 0; a row byte
          // 0x11 inks only the two outer columns.
          if (g->rows[r] & (0x10 >> col))
            Block(image, x + col * scale, topLeft.y + r * scale, scale, colour);
        }
      }
    }
    // The pen moves six font pixels per character, glyph or not, leaving one blank column between
    // glyphs.
    x += kFontAdvance * scale;
  }
}

int TextWidth(std::string_view text, int scale) {
  if (text.empty()) return 0;
  // The last character's trailing blank column is not counted: "OK" at scale 2 is (2 * 6 - 1) * 2
  // = 22 pixels wide.
  return (static_cast<int>(text.size()) * kFontAdvance - 1) * scale;
}

void DrawTextCentred(Image& image, Rect box, std::string_view text, Rgb colour, int scale) {
  // Integer halving: "OK", 11 wide, in a box 100 wide starts 44 pixels in and leaves 45 on the
  // right; text wider than the box gets a negative offset and spills left.
  const int x = box.left + (box.Width() - TextWidth(text, scale)) / 2;
  const int y = box.top + (box.Height() - kFontHeight * scale) / 2;
  DrawText(image, Point{x, y}, text, colour, scale);
}

int RankWidth(int rank) {
  // The ten is handled before the range check because its kRanks entry is empty.
  if (rank == kTen) return BitmapWidth(kFigure1) + 1 + BitmapWidth(kFigure0);
  if (rank < kAce || rank > kKing) return 0;
  return BitmapWidth(kRanks[rank]);
}

void DrawRank(Image& image, Point topLeft, int rank, Rgb colour) {
  if (rank == kTen) {
    DrawBitmap(image, topLeft, kFigure1, colour, 1);
    // The 0 starts one blank column after the 1, at topLeft.x + 5.
    DrawBitmap(image, Point{topLeft.x + BitmapWidth(kFigure1) + 1, topLeft.y}, kFigure0, colour, 1);
    return;
  }
  // Ranks outside kAce..kKing draw nothing, matching the zero width from RankWidth.
  if (rank < kAce || rank > kKing) return;
  DrawBitmap(image, topLeft, kRanks[rank], colour, 1);
}

void DrawSuit(Image& image, Point topLeft, Suit suit, Rgb colour, int scale) {
  DrawBitmap(image, topLeft, kSuits[static_cast<int>(suit)], colour, scale);
}

void DrawStar(Image& image, Point topLeft, Rgb colour, int scale) {
  DrawBitmap(image, topLeft, kStar, colour, scale);
}

}  // namespace brovik::table
