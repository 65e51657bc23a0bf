/*
 * Turns rectangles of the capture into ranks, suits and strip heights for the board reader. Each
 * public reader picks a RankReader setup or a glyph set and goes through ReadRank, ReadSuit or
 * StripHeight. These three first ask a cache, keyed by reading kind, glyph set and rectangle,
 * checked against the capture's current pixels. On a miss they recognise and remember the result.
 * Recognition picks the ink by looking for red, reads glyph text in that ink and maps its first
 * character to a rank or suit.
 */
#include "recognition/card_readers.h"

#include "model/card.h"
#include "recognition/board_geometry.h"

namespace brovik {

namespace {

// A pixel of a card's face: every channel at least this.
constexpr int kLightChannel = 240;
// The strip ends at the next card's edge, the first row with this many pixels that are not
// light, and the next card's face begins at the first row after it with this many light ones.
constexpr int kStripEdgeMinDark = 5;
// With the 13-pixel-wide strip the board reader measures, an edge row needs 5 of 13 pixels not
// light, and a face row needs 10 of 13 light.
constexpr int kStripFaceMinLight = 10;

// How the glyphs of a rank read: a column card's lone "T" is a jack and any two glyphs are a
// ten drawn as two figures.
enum class RankGlyphs { kAsRead, kColumnRules };

// '2' to '9' map to consecutive ranks after kRankAce, so '2' gives kRankAce + 1. Any other
// unlisted character gives kRankFaceDown.
int RankFromCharacter(char c) {
  switch (c) {
    case 'A':
      return kRankAce;
    case 'T':
      return kRankTen;
    case 'J':
      return kRankJack;
    case 'Q':
      return kRankQueen;
    case 'K':
      return kRankKing;
    default:
      return c >= '2' && c <= '9' ? kRankAce + (c - '1') : kRankFaceDown;
  }
}

int SuitFromCharacter(char c) {
  switch (c) {
    case 'C':
      return kSuitClubs;
    case 'D':
      return kSuitDiamonds;
    case 'H':
      return kSuitHearts;
    case 'S':
      return kSuitSpades;
    default:
      return kSuitNone;
  }
}

// Drops every kUnmatchedGlyph, so a text made only of unmatched glyphs becomes empty and goes to
// the face-mark test.
std::string WithoutUnmatched(std::string text) {
  std::erase(text, kUnmatchedGlyph);
  return text;
}

}  // namespace

// A rank reader: its glyph set, and the face mark that tells a face whose rank is not read
// (more than `faceMarkAbove` pixels of it) from no face.
struct CardReaders::RankReader {
  int glyphSet;
  Rgb faceMark;
  int faceMarkTolerance;
  // Compared strictly: the face counts as shown only with more matching pixels than this.
  int faceMarkAbove;
  RankGlyphs glyphs;
};

namespace {
constexpr Rgb kColumnFaceMark{199, 208, 215};
constexpr Rgb kSlotFaceMark{146, 163, 176};
constexpr Rgb kCellFaceMark{199, 208, 215};
}  // namespace

// The key holds the reading kind and glyph set as well as the rectangle. Readings of the same
// rectangle as a strip, as a rank of another set, or as a suit in the other ink never share an
// entry.
CardReaders::ReadingKey CardReaders::KeyOf(ReadingKind kind, int glyphSet, const Rect& rect) {
  return {static_cast<int>(kind), glyphSet, rect.left, rect.top, rect.right, rect.bottom};
}

// A height is reused only when Recall gives one for this key and the current pixels of rect;
// otherwise it is measured and remembered against those pixels.
int CardReaders::StripHeight(const Rect& rect) const {
  const ReadingKey key = KeyOf(ReadingKind::kStrip, 0, rect);
  if (const auto recalled = numbers_.Recall(key, capture_.Pixels(), rect)) return *recalled;
  const int height = MeasureStripHeight(rect);
  numbers_.Remember(key, capture_.Pixels(), rect, height);
  return height;
}

// First waits for an edge row, then returns the index of the first later row light enough to be
// the next face, or 0 when either never comes. For example, edge at row 20 and face at row 22
// gives 22. Parts outside the capture crop to black and count as dark.
int CardReaders::MeasureStripHeight(const Rect& rect) const {
  const Image strip = CropBitmap(capture_.Pixels(), rect);
  const auto light = [](Rgb p) {
    return p.r >= kLightChannel && p.g >= kLightChannel && p.b >= kLightChannel;
  };
  bool edgeSeen = false;
  for (int y = 0; y < strip.Height(); ++y) {
    int lightCount = 0;
    for (int x = 0; x < strip.Width(); ++x) lightCount += light(strip.At(x, y)) ? 1 : 0;
    if (!edgeSeen) {
      edgeSeen = strip.Width() - lightCount >= kStripEdgeMinDark;
    } else if (lightCount >= kStripFaceMinLight) {
      return y;
    }
  }
  return 0;
}

RankReading CardReaders::ReadRank(const Rect& rect, const RankReader& reader) const {
  const ReadingKey key = KeyOf(ReadingKind::kRank, reader.glyphSet, rect);
  if (const auto recalled = ranks_.Recall(key, capture_.Pixels(), rect)) return *recalled;
  const RankReading reading = RecognizeRank(rect, reader);
  ranks_.Remember(key, capture_.Pixels(), rect, reading);
  return reading;
}

RankReading CardReaders::RecognizeRank(const Rect& rect, const RankReader& reader) const {
  RankReading reading;
  // One pixel near the red ink makes the reading red. That choice sets the ink the glyphs are read
  // in and, for columns, the suit set.
  reading.red = capture_.CountColour(kRedInk, rect, kInkTolerance) >= 1;
  std::string text = WithoutUnmatched(glyphs_.RecognizeText(
      capture_.Pixels(), reader.glyphSet, rect, reading.red ? kRedInk : kDarkInk, kCardPaper,
      kInkTolerance, kGlyphGap, kTrimGlyphs));
  // With column rules a lone "T" becomes a jack and any two glyphs a ten. Other lengths pass
  // unchanged, and only the first glyph is used below.
  if (reader.glyphs == RankGlyphs::kColumnRules) {
    if (text == "T")
      text = "J";
    else if (text.size() == 2)
      text = "T";
  }
  // No glyph: more than faceMarkAbove face-mark pixels means a face whose rank was not read
  // (placeholder); otherwise there is no face (face-down).
  if (text.empty()) {
    reading.rank =
        capture_.CountColour(reader.faceMark, rect, reader.faceMarkTolerance) > reader.faceMarkAbove
            ? kRankPlaceholder
            : kRankFaceDown;
    return reading;
  }
  reading.rank = RankFromCharacter(text[0]);
  return reading;
}

// Suits share numbers_ with strip heights, and their kinds keep the entries apart. The ink is part
// of the key too.
int CardReaders::ReadSuit(const Rect& rect, int glyphSet, bool red) const {
  const ReadingKey key =
      KeyOf(red ? ReadingKind::kRedSuit : ReadingKind::kDarkSuit, glyphSet, rect);
  if (const auto recalled = numbers_.Recall(key, capture_.Pixels(), rect)) return *recalled;
  const int suit = RecognizeSuit(rect, glyphSet, red);
  numbers_.Remember(key, capture_.Pixels(), rect, suit);
  return suit;
}

int CardReaders::RecognizeSuit(const Rect& rect, int glyphSet, bool red) const {
  const std::string text = WithoutUnmatched(
      glyphs_.RecognizeText(capture_.Pixels(), glyphSet, rect, red ? kRedInk : kDarkInk, kCardPaper,
                            kInkTolerance, kGlyphGap, kTrimGlyphs));
  // Only the first glyph counts. No glyph, or a first glyph other than C, D, H or S, gives
  // kSuitNone.
  return text.empty() ? kSuitNone : SuitFromCharacter(text[0]);
}

RankReading CardReaders::ReadColumnRank(const Rect& rect) const {
  // Only column ranks use the column rules. Column and cell readers share a face-mark colour but
  // differ in its tolerance and, with slots, in the count needed.
  static constexpr RankReader kReader{.glyphSet = kSetColumnRanks,
                                      .faceMark = kColumnFaceMark,
                                      .faceMarkTolerance = 20,
                                      .faceMarkAbove = 7,
                                      .glyphs = RankGlyphs::kColumnRules};
  return ReadRank(rect, kReader);
}

RankReading CardReaders::ReadSlotRank(const Rect& rect) const {
  static constexpr RankReader kReader{.glyphSet = kSetSlotRanks,
                                      .faceMark = kSlotFaceMark,
                                      .faceMarkTolerance = 10,
                                      .faceMarkAbove = 5,
                                      .glyphs = RankGlyphs::kAsRead};
  return ReadRank(rect, kReader);
}

RankReading CardReaders::ReadCellRank(const Rect& rect) const {
  static constexpr RankReader kReader{.glyphSet = kSetCellRanks,
                                      .faceMark = kCellFaceMark,
                                      .faceMarkTolerance = 15,
                                      .faceMarkAbove = 7,
                                      .glyphs = RankGlyphs::kAsRead};
  return ReadRank(rect, kReader);
}

// Column suits use separate sets for red and black; slot and cell suits use one set each and
// differ only in the ink they are read in.
int CardReaders::ReadColumnSuit(const Rect& rect, bool red) const {
  return ReadSuit(rect, red ? kSetColumnRedSuits : kSetColumnBlackSuits, red);
}

int CardReaders::ReadSlotSuit(const Rect& rect, bool red) const {
  return ReadSuit(rect, kSetSlotSuits, red);
}

int CardReaders::ReadCellSuit(const Rect& rect, bool red) const {
  return ReadSuit(rect, kSetCellSuits, red);
}

}  // namespace brovik
