#pragma once
// The glyph recognizer that reads the rank characters and suit symbols of the card faces.
//
// A rectangle of the window capture is reduced to ink and paper, cut into glyphs at blank
// columns, and each glyph, written as rows of run lengths, is scored against the stored
// glyphs of one glyph set by the share of ink that overlaps.
//
// The glyph table and its format: resources/glyph_text.h.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/image.h"
#include "recognition/bitmap_toolkit.h"
#include "resources/glyph_text.h"

namespace brovik {

// The character `MatchGlyph` gives for a glyph that matches no stored glyph.
inline constexpr char kUnmatchedGlyph = '.';

// One glyph as rows of run lengths; each row starts with a paper run (possibly of length 0)
// and alternates paper and ink.
struct EncodedGlyph {
  std::vector<std::int32_t> runs;    // all rows, one after another
  std::vector<std::size_t> rowEnds;  // the end of each row within `runs`
  std::int32_t inkTotal = 0;         // sum of all ink runs
  char character = kUnmatchedGlyph;  // stored glyphs only
};

// The encoding of a glyph image: a run is a stretch of pixels that are all exactly `paper`
// or all not.
EncodedGlyph EncodeGlyph(const Image& glyph, Rgb paper);

// The overlap score in per cent of two glyphs (single precision, truncated).
int GlyphScore(const EncodedGlyph& read, const EncodedGlyph& stored);

// The table words of one stored glyph (rows, the 0s that end them and the character code);
// empty when a row does not start with paper, which the table cannot hold.
std::vector<std::int32_t> GlyphTableWords(const EncodedGlyph& glyph, char character);

class TextRecog {
 public:
  // Reads glyphs against `glyphTable`. A malformed section and everything after it is left
  // out, so its sets match nothing; `TableValid` tells whether that happened.
  explicit TextRecog(std::span<const std::int32_t> glyphTable);

  // Reads the text in the rectangle of `capture` against the glyphs of `glyphSet`: the
  // rectangle reduced to `ink` (within `tolerance`) and `paper`, cut into glyphs at blank
  // columns (the next glyph looked for `gap` - 1 columns after a glyph's blank column), each
  // trimmed to its inked rows with `trim`, and each matched; '.' for a glyph that matches none.
  std::string RecognizeText(const Image& capture, int glyphSet, const Rect& rect, Rgb ink,
                            Rgb paper, int tolerance, int gap, bool trim) const;

  // The character of the best stored glyph of `glyphSet` scoring at least the set's
  // threshold; '.' when none does.
  char MatchGlyph(const Image& glyph, int glyphSet, Rgb paper) const;

  // Glyph cutting on a two-colour image: a column holds text when one of its `height`
  // pixels is exactly `ink`. Both give -1 on reaching column `width`.
  static int FindGlyphStart(const Image& bits, int width, int height, int firstColumn, Rgb ink);
  static int FindGlyphEnd(const Image& bits, int width, int height, int firstColumn, Rgb ink);

  // The glyphs of a two-colour image as `RecognizeText` cuts them, left to right: each with
  // its blank column on either side and, with `trim`, only the rows from its first to its
  // last ink row (the image's last row never counts). A glyph without ink above the last row
  // comes out empty.
  static std::vector<Image> CutGlyphs(const Image& bits, Rgb ink, int gap, bool trim);

  bool TableValid() const { return tableValid_; }
  // The number of stored glyphs of a set (0 for an unknown set).
  int GlyphCount(int glyphSet) const;

 private:
  struct GlyphSet {
    int number = 0;
    int threshold = 0;
    std::vector<EncodedGlyph> glyphs;
    // Indices of the glyphs by ink total, in stored order: only a glyph with the same ink
    // total as the glyph read can score 100.
    std::map<std::int32_t, std::vector<std::size_t>> byInk;
  };

  const GlyphSet* FindSet(int number) const;

  std::vector<GlyphSet> sets_;
  bool tableValid_ = true;
};

}  // namespace brovik
