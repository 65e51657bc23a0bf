#include "recognition/text_recog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brovik {
namespace {

constexpr Rgb kInk{51, 51, 51};
constexpr Rgb kPaper{255, 255, 255};
constexpr int kSet = 2004;
constexpr int kThreshold = 65;

// Glyph shapes as text art: '#' ink, anything else paper.
const std::vector<std::string> kShapeT = {"#####", "..#..", "..#..", "..#..", "..#.."};
const std::vector<std::string> kShapeL = {"#....", "#....", "#....", "#....", "#####"};
const std::vector<std::string> kShapeA = {".###.", "#...#", "#####", "#...#", "#...#"};

void Draw(Image& img, int x, int y, const std::vector<std::string>& shape, Rgb ink = kInk) {
  for (int row = 0; row < static_cast<int>(shape.size()); ++row)
    for (int col = 0; col < static_cast<int>(shape[row].size()); ++col)
      if (shape[row][col] == '#') img.Set(x + col, y + row, ink);
}

// The stored form of a shape: cut with one blank column at each side, as readings are.
EncodedGlyph Stored(const std::vector<std::string>& shape) {
  Image img(static_cast<int>(shape[0].size()) + 2, static_cast<int>(shape.size()), kPaper);
  Draw(img, 1, 0, shape);
  return EncodeGlyph(img, kPaper);
}

std::vector<std::int32_t> Table(
    const std::vector<std::pair<std::vector<std::string>, char>>& glyphs, int set = kSet) {
  std::vector<std::int32_t> table = {set, kThreshold, 0};
  for (const auto& [shape, ch] : glyphs) {
    const auto words = GlyphTableWords(Stored(shape), ch);
    table.insert(table.end(), words.begin(), words.end());
  }
  table.push_back(kGlyphSectionEnd);
  return table;
}

// One glyph as a single row of runs, to score exact overlaps.
EncodedGlyph Runs(std::vector<std::int32_t> runs) {
  EncodedGlyph g;
  for (std::size_t k = 1; k < runs.size(); k += 2) g.inkTotal += runs[k];
  g.runs = std::move(runs);
  g.rowEnds.push_back(g.runs.size());
  return g;
}

class TextRecogTest : public ::testing::Test {
 protected:
  TextRecogTest()
      : table_(Table({{kShapeT, 'T'}, {kShapeL, 'L'}, {kShapeA, 'A'}})), recog_(table_) {}
  std::string Read(const Rect& r) const { return Read(capture_, r); }
  std::string Read(const Image& capture, const Rect& r) const {
    return recog_.RecognizeText(capture, kSet, r, kInk, kPaper, 25, 1, true);
  }

  Image capture_{60, 20, kPaper};
  std::vector<std::int32_t> table_;
  TextRecog recog_;
};

TEST_F(TextRecogTest, ReadsGlyphsSeparatedByOneBlankColumn) {
  Draw(capture_, 11, 3, kShapeA);
  Draw(capture_, 17, 3, kShapeT);  // column 16 is the only blank column between them
  Draw(capture_, 23, 3, kShapeL);
  EXPECT_EQ(Read({8, 1, 31, 13}), "ATL");
}

TEST_F(TextRecogTest, TouchingGlyphsAreReadAsOne) {
  Draw(capture_, 11, 3, kShapeT);
  Draw(capture_, 16, 3, kShapeL);  // no blank column between them
  EXPECT_EQ(Read({8, 1, 31, 13}), ".");
}

TEST_F(TextRecogTest, GlyphCutByLeftEdgeIsSkippedAndByRightEdgeIsNotRead) {
  Draw(capture_, 11, 3, kShapeA);
  Draw(capture_, 17, 3, kShapeT);
  Draw(capture_, 23, 3, kShapeL);
  EXPECT_EQ(Read({13, 1, 31, 13}), "TL");  // A is cut by the left edge
  EXPECT_EQ(Read({8, 1, 26, 13}), "AT");   // L reaches the right edge
  EXPECT_EQ(Read({8, 1, 28, 13}), "AT");   // L touches the right edge: no blank column after
  EXPECT_EQ(Read({8, 1, 29, 13}), "ATL");
}

TEST_F(TextRecogTest, LastRowIsNeverPartOfATrimmedGlyph) {
  // A T whose stem reaches the rectangle's last row: trimming drops that row, so the glyph
  // read is a T with a stem one row shorter, which still scores above the threshold...
  Draw(capture_, 11, 3, kShapeT);
  EXPECT_EQ(Read({8, 1, 21, 8}), "T");
  // ...while a glyph whose only ink lies in the last row trims to nothing.
  Image lone(20, 10, kPaper);
  Draw(lone, 5, 9, {"###"});
  EXPECT_EQ(Read(lone, {0, 0, 20, 10}), ".");
  // Without trimming, the whole height is the glyph, so the T in a tall box does not match.
  EXPECT_EQ(recog_.RecognizeText(capture_, kSet, {8, 0, 21, 20}, kInk, kPaper, 25, 1, false), ".");
}

TEST_F(TextRecogTest, RedInkReadsWithItsOwnColourAndUnknownSetMatchesNothing) {
  constexpr Rgb kRed{180, 0, 0};
  Draw(capture_, 11, 3, kShapeA, Rgb{200, 10, 5});
  EXPECT_EQ(recog_.RecognizeText(capture_, kSet, {8, 1, 21, 13}, kRed, kPaper, 25, 1, true), "A");
  EXPECT_EQ(Read({8, 1, 21, 13}), "");  // no dark ink there
  EXPECT_EQ(recog_.RecognizeText(capture_, 2999, {8, 1, 21, 13}, kRed, kPaper, 25, 1, true), ".");
}

TEST_F(TextRecogTest, AnEmptyCaptureOrARectangleOffTheCaptureIsSafe) {
  EXPECT_EQ(Read(Image(), {0, 0, 11, 11}), "");
  Draw(capture_, 55, 3, kShapeT);
  EXPECT_EQ(Read({50, -5, 91, 31}), "T");
  EXPECT_EQ(Read({100, 100, 121, 121}), "");
  EXPECT_EQ(Read({10, 10, 5, 5}), "");
}

TEST(GlyphCutting, StartAndEndColumns) {
  Image bits(10, 3, kPaper);
  for (const int x : {0, 1, 4, 5, 8}) bits.Set(x, 1, kInk);
  // Columns 0-1 are the tail of a glyph cut by the edge; the next glyph starts at 4.
  EXPECT_EQ(TextRecog::FindGlyphStart(bits, 10, 3, 0, kInk), 3);
  EXPECT_EQ(TextRecog::FindGlyphEnd(bits, 10, 3, 4, kInk), 6);
  EXPECT_EQ(TextRecog::FindGlyphStart(bits, 10, 3, 6, kInk), 7);
  EXPECT_EQ(TextRecog::FindGlyphEnd(bits, 10, 3, 8, kInk), 9);
  EXPECT_EQ(TextRecog::FindGlyphStart(bits, 10, 3, 9, kInk), -1);
  EXPECT_EQ(TextRecog::FindGlyphEnd(bits, 9, 3, 8, kInk), -1);  // glyph touches the edge
  // Only exactly the ink colour counts as text.
  bits.Set(2, 0, Rgb{52, 51, 51});
  EXPECT_EQ(TextRecog::FindGlyphStart(bits, 10, 3, 0, kInk), 3);
}

TEST(GlyphScore, SinglePrecisionAndThreshold) {
  // 13 of 20 ink pixels overlapping scores 65; 53 of 100 scores 52.
  EXPECT_EQ(GlyphScore(Runs({1, 13, 1}), Runs({1, 20, 1})), 65);
  EXPECT_EQ(GlyphScore(Runs({1, 53, 1}), Runs({1, 100, 1})), 52);
  // Overlap only where both runs are ink: 2 + 3 of 7.
  EXPECT_EQ(GlyphScore(Runs({0, 4, 2, 3, 1}), Runs({2, 7, 1})), 71);
  EXPECT_EQ(GlyphScore(Runs({5}), Runs({5})), 0);
  // Rows one side lacks are passed over but count in its ink total.
  EncodedGlyph tall = Runs({1, 4, 1});
  tall.runs.insert(tall.runs.end(), {1, 4, 1});
  tall.rowEnds.push_back(6);
  tall.inkTotal = 8;
  EXPECT_EQ(GlyphScore(Runs({1, 4, 1}), tall), 50);
}

TEST(MatchGlyph, ThresholdIsInclusiveAndEarlierGlyphWinsTies) {
  // Stored: a 20-pixel bar 'A' and the same bar again as 'B'; read: 13 of those pixels.
  const std::vector<std::int32_t> table = {7, 65, 0, 1, 20, 1, 0, -65, 1, 20, 1, 0, -66, 2000};
  TextRecog recog(table);
  Image read(22, 1, kPaper);
  read.FillRect(1, 0, 14, 1, kInk);
  EXPECT_EQ(recog.MatchGlyph(read, 7, kPaper), 'A');
  read.Set(13, 0, kPaper);  // 12 of 20: 60
  EXPECT_EQ(recog.MatchGlyph(read, 7, kPaper), '.');
}

TEST(GlyphTable, TheExampleDiamondMatchesAndEncodesAsStored) {
  // The diamond of the example set: twelve rows twelve pixels wide.
  const std::vector<std::int32_t> diamond = {
      2012, 65, 0, 5, 1, 6, 0, 4, 3, 5, 0, 4, 4, 4, 0, 3, 6, 3, 0, 2, 8, 2, 0, 1, 10,  1,   0,
      1,    10, 1, 0, 2, 8, 2, 0, 3, 6, 3, 0, 4, 4, 4, 0, 4, 3, 5, 0, 5, 1, 6, 0, -68, 2000};
  TextRecog recog(diamond);
  EXPECT_TRUE(recog.TableValid());
  EXPECT_EQ(recog.GlyphCount(2012), 1);
  Image img(12, 12, kPaper);
  const int inkRuns[12][2] = {{5, 1},  {4, 3}, {4, 4}, {3, 6}, {2, 8}, {1, 10},
                              {1, 10}, {2, 8}, {3, 6}, {4, 4}, {4, 3}, {5, 1}};
  for (int y = 0; y < 12; ++y)
    img.FillRect(inkRuns[y][0], y, inkRuns[y][0] + inkRuns[y][1], y + 1, kInk);
  EXPECT_EQ(recog.MatchGlyph(img, 2012, kPaper), 'D');
  const auto words = GlyphTableWords(EncodeGlyph(img, kPaper), 'D');
  EXPECT_EQ(std::vector<std::int32_t>(diamond.begin() + 3, diamond.end() - 1), words);
  // A glyph with ink in its first column cannot be stored.
  Image inked(3, 1, kInk);
  EXPECT_TRUE(GlyphTableWords(EncodeGlyph(inked, kPaper), 'X').empty());
}

TEST(GlyphTable, MalformedTablesKeepWhatCameBeforeAndMatchNothingAfter) {
  const std::vector<std::int32_t> good = {5, 65, 0, 1, 3, 1, 0, -65, 2000};
  struct Case {
    std::vector<std::int32_t> tail;
    const char* what;
  };
  const Case cases[] = {{{6, 65}, "header cut short"},
                        {{6, 65, 1}, "header without its 0"},
                        {{6, 65, 0, 1, 3, 1, 0, -65}, "section without its end"},
                        {{6, 65, 0, 1, 3, 1, -65, 2000}, "row not ended"},
                        {{6, 65, 0, 1, 3, 1, 0}, "glyph without a character"}};
  Image bar(5, 1, kPaper);
  bar.FillRect(1, 0, 4, 1, kInk);
  for (const Case& c : cases) {
    std::vector<std::int32_t> table = good;
    table.insert(table.end(), c.tail.begin(), c.tail.end());
    TextRecog recog(table);
    EXPECT_FALSE(recog.TableValid()) << c.what;
    EXPECT_EQ(recog.MatchGlyph(bar, 5, kPaper), 'A') << c.what;
    EXPECT_EQ(recog.MatchGlyph(bar, 6, kPaper), '.') << c.what;
  }
  EXPECT_TRUE(TextRecog(good).TableValid());
  EXPECT_TRUE(TextRecog(std::span<const std::int32_t>()).TableValid());
}

}  // namespace
}  // namespace brovik
