#include "recognition/text_recog.h"

#include <algorithm>

namespace brovik {

namespace {

constexpr int kPerfectScore = 100;

bool ColumnHoldsText(const Image& bits, int column, int height, Rgb ink) {
  for (int y = 0; y < height; ++y)
    if (bits.At(column, y) == ink) return true;
  return false;
}

// Parses one stored glyph starting at `i`; false when the table ends inside it or a row is
// not closed before the character code.
bool ParseGlyph(std::span<const std::int32_t> table, std::size_t& i, EncodedGlyph& glyph) {
  bool rowOpen = false;
  while (i < table.size()) {
    const std::int32_t v = table[i++];
    if (v > 0) {
      glyph.runs.push_back(v);
      rowOpen = true;
    } else if (v == 0) {
      glyph.rowEnds.push_back(glyph.runs.size());
      rowOpen = false;
    } else {
      if (rowOpen) return false;
      glyph.character = GlyphCharacter(v);
      for (std::size_t r = 0, begin = 0; r < glyph.rowEnds.size(); begin = glyph.rowEnds[r++])
        for (std::size_t k = begin + 1; k < glyph.rowEnds[r]; k += 2)
          glyph.inkTotal += glyph.runs[k];
      return true;
    }
  }
  return false;
}

}  // namespace

EncodedGlyph EncodeGlyph(const Image& glyph, Rgb paper) {
  EncodedGlyph out;
  for (int y = 0; y < glyph.Height(); ++y) {
    bool inPaper = true;
    std::int32_t run = 0;
    for (int x = 0; x < glyph.Width(); ++x) {
      const bool isPaper = glyph.At(x, y) == paper;
      if (isPaper != inPaper) {
        out.runs.push_back(run);
        if (!inPaper) out.inkTotal += run;
        inPaper = isPaper;
        run = 0;
      }
      ++run;
    }
    out.runs.push_back(run);
    if (!inPaper) out.inkTotal += run;
    out.rowEnds.push_back(out.runs.size());
  }
  return out;
}

int GlyphScore(const EncodedGlyph& read, const EncodedGlyph& stored) {
  const std::int32_t most = std::max(read.inkTotal, stored.inkTotal);
  if (most == 0) return 0;
  std::int32_t overlap = 0;
  const std::size_t rows = std::min(read.rowEnds.size(), stored.rowEnds.size());
  std::size_t a = 0;
  std::size_t b = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::size_t aEnd = read.rowEnds[row];
    const std::size_t bEnd = stored.rowEnds[row];
    // The run index within the row decides paper (even) or ink (odd).
    std::size_t aIndex = 0;
    std::size_t bIndex = 0;
    std::int32_t aRest = a < aEnd ? read.runs[a] : 0;
    std::int32_t bRest = b < bEnd ? stored.runs[b] : 0;
    while (a < aEnd && b < bEnd) {
      if (aRest == 0) {
        if (++a < aEnd) aRest = read.runs[a];
        ++aIndex;
        continue;
      }
      if (bRest == 0) {
        if (++b < bEnd) bRest = stored.runs[b];
        ++bIndex;
        continue;
      }
      const std::int32_t step = std::min(aRest, bRest);
      if ((aIndex & 1) && (bIndex & 1)) overlap += step;
      aRest -= step;
      bRest -= step;
    }
    a = aEnd;
    b = bEnd;
  }
  const float share = static_cast<float>(overlap) / static_cast<float>(most);
  const float percent = share * 100.0f;
  return static_cast<int>(percent);
}

std::vector<std::int32_t> GlyphTableWords(const EncodedGlyph& glyph, char character) {
  std::vector<std::int32_t> words;
  std::size_t begin = 0;
  for (const std::size_t end : glyph.rowEnds) {
    for (std::size_t k = begin; k < end; ++k) {
      // A stored row holds positive lengths only, so a glyph with ink in its first column
      // cannot be stored.
      if (glyph.runs[k] <= 0) return {};
      words.push_back(glyph.runs[k]);
    }
    words.push_back(0);
    begin = end;
  }
  words.push_back(GlyphCode(character));
  return words;
}

TextRecog::TextRecog(std::span<const std::int32_t> glyphTable) {
  std::size_t i = 0;
  while (i < glyphTable.size()) {
    if (i + 3 > glyphTable.size() || glyphTable[i + 2] != 0) {
      tableValid_ = false;
      return;
    }
    GlyphSet set;
    set.number = glyphTable[i];
    set.threshold = glyphTable[i + 1];
    i += 3;
    bool closed = false;
    while (i < glyphTable.size()) {
      if (glyphTable[i] == kGlyphSectionEnd) {
        ++i;
        closed = true;
        break;
      }
      EncodedGlyph glyph;
      if (!ParseGlyph(glyphTable, i, glyph)) break;
      set.glyphs.push_back(std::move(glyph));
    }
    if (!closed) {
      tableValid_ = false;
      return;
    }
    for (std::size_t k = 0; k < set.glyphs.size(); ++k)
      set.byInk[set.glyphs[k].inkTotal].push_back(k);
    sets_.push_back(std::move(set));
  }
}

const TextRecog::GlyphSet* TextRecog::FindSet(int number) const {
  for (const GlyphSet& set : sets_)
    if (set.number == number) return &set;
  return nullptr;
}

int TextRecog::GlyphCount(int glyphSet) const {
  const GlyphSet* set = FindSet(glyphSet);
  return set ? static_cast<int>(set->glyphs.size()) : 0;
}

int TextRecog::FindGlyphStart(const Image& bits, int width, int height, int firstColumn, Rgb ink) {
  width = std::min(width, bits.Width());
  height = std::min(height, bits.Height());
  int column = std::max(firstColumn, 0);
  while (column < width && ColumnHoldsText(bits, column, height, ink)) ++column;
  while (column < width && !ColumnHoldsText(bits, column, height, ink)) ++column;
  return column < width ? column - 1 : -1;
}

int TextRecog::FindGlyphEnd(const Image& bits, int width, int height, int firstColumn, Rgb ink) {
  width = std::min(width, bits.Width());
  height = std::min(height, bits.Height());
  for (int column = std::max(firstColumn, 0); column < width; ++column)
    if (!ColumnHoldsText(bits, column, height, ink)) return column;
  return -1;
}

char TextRecog::MatchGlyph(const Image& glyph, int glyphSet, Rgb paper) const {
  const GlyphSet* set = FindSet(glyphSet);
  if (!set) return kUnmatchedGlyph;
  const EncodedGlyph read = EncodeGlyph(glyph, paper);
  // A perfect score cannot be beaten, so the first stored glyph that scores 100 is the answer;
  // only glyphs with the same ink total can.
  if (const auto same = set->byInk.find(read.inkTotal);
      same != set->byInk.end() && read.inkTotal > 0) {
    for (const std::size_t k : same->second)
      if (GlyphScore(read, set->glyphs[k]) >= kPerfectScore && kPerfectScore >= set->threshold)
        return set->glyphs[k].character;
  }
  int best = -1;
  char result = kUnmatchedGlyph;
  for (const EncodedGlyph& stored : set->glyphs) {
    // The overlap is at most the smaller ink total, so a glyph whose ink totals differ too
    // much cannot reach the threshold, nor beat the best score so far: skip it unscored.
    const std::int32_t least = std::min(read.inkTotal, stored.inkTotal);
    const std::int32_t most = std::max(read.inkTotal, stored.inkTotal);
    if (most > 0 &&
        (100 * static_cast<std::int64_t>(least) < std::int64_t{set->threshold - 1} * most ||
         100 * static_cast<std::int64_t>(least) < std::int64_t{best} * most))
      continue;
    const int score = GlyphScore(read, stored);
    if (score >= set->threshold && score > best) {
      best = score;
      result = stored.character;
      if (best >= kPerfectScore) break;  // nothing scores higher
    }
  }
  return result;
}

std::vector<Image> TextRecog::CutGlyphs(const Image& bits, Rgb ink, int gap, bool trim) {
  std::vector<Image> glyphs;
  const int width = bits.Width();
  const int height = bits.Height();
  int start = 0;
  for (;;) {
    const int n = FindGlyphStart(bits, width, height, start, ink);
    if (n < 0) break;
    const int e = FindGlyphEnd(bits, width, height, n + 1, ink);
    if (e < 0) break;
    // The glyph's columns run from the blank column before it to the blank column after it.
    Rect glyph{n, 0, e + 1, height};
    if (trim) {
      // Only the rows from the first to the last ink row, and the last row of the rectangle
      // never belongs to a trimmed glyph.
      const Rect inkColumns{n, 0, e, height - 1};
      const auto top =
          FindFirstPixel(bits, ink, inkColumns, ScanFrom::kTop, kRestingMatchTolerance);
      const auto bottom =
          FindFirstPixel(bits, ink, inkColumns, ScanFrom::kBottom, kRestingMatchTolerance);
      glyph = top && bottom ? Rect{n, top->y, e + 1, bottom->y + 1} : Rect{};
    }
    glyphs.push_back(CropBitmap(bits, glyph));
    // Keep moving right whatever gap the caller gives.
    start = std::max(e + gap - 1, n + 1);
  }
  return glyphs;
}

std::string TextRecog::RecognizeText(const Image& capture, int glyphSet, const Rect& rect, Rgb ink,
                                     Rgb paper, int tolerance, int gap, bool trim) const {
  std::string text;
  const Image cut = CropBitmap(capture, rect);
  if (cut.Empty()) return text;
  const Image bits = Binarise(cut, ink, paper, tolerance).image;
  for (const Image& glyph : CutGlyphs(bits, ink, gap, trim))
    text += glyph.Empty() ? kUnmatchedGlyph : MatchGlyph(glyph, glyphSet, paper);
  return text;
}

}  // namespace brovik
