#include "recognition/screen_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/notation.h"
#include "platform/sim/sim_desktop.h"
#include "recognition/board_geometry.h"
#include "recognition/status_text.h"
#include "synthetic_game.h"
#include "synthetic_table.h"

namespace brovik {
namespace {

using testing::PictureClient;
using testing::RecordingClicker;

BoardLayout Parse(const std::string& text) {
  BoardLayout layout;
  std::string error;
  EXPECT_TRUE(ParseBoard(text, layout, error)) << error << ": " << text;
  return layout;
}

// The columns of a board as the model keeps them after reading them: face-up cards carry the
// colour of their ink.
Columns ExpectedColumns(const std::string& text) {
  Columns columns = Parse(text).columns;
  for (CardSet& column : columns)
    for (int i = 0; i < column.GetCount(); ++i)
      if (Card& card = column[i]; IsFaceRank(card.rank))
        card.colour = card.suit == kSuitDiamonds || card.suit == kSuitHearts ? kRedCardColour
                                                                             : kBlackCardColour;
  return columns;
}

// A 1100 x 1000 browser window at (100, 40) whose game has its anchor at kAnchor.
class ScreenReaderTest : public ::testing::Test {
 protected:
  static constexpr Point kAnchor{850, 600};
  static constexpr Rect kWindowRect{100, 40, 1200, 1040};

  ScreenReaderTest()
      : refs_(testing::SyntheticReferences()),
        glyphs_(testing::FontGlyphTable()),
        reader_(desk_.GetPlatform(), refs_, glyphs_, clicker_) {
    client_ = std::make_shared<PictureClient>(Blank());
    sim::WindowSpec spec;
    spec.className = "MozillaWindowClass";
    spec.title = "Spider - Mozilla Firefox";
    spec.rect = kWindowRect;
    window_ = desk_.CreateWindow(spec, client_);
  }

  static Image Blank() {
    Image img(kWindowRect.Width(), kWindowRect.Height(), testing::kFelt);
    testing::DrawCentred(img, kImageHelpButton, kAnchor.x, kAnchor.y);
    return img;
  }

  // One turn's screen check, run until the anchor search has found the game.
  bool Turn() {
    reader_.FindGameWindow(board_);
    for (int i = 0; i < 6; ++i) {
      const bool read = reader_.CheckGameArea(board_);
      if (reader_.AreaFound()) return read;
    }
    ADD_FAILURE() << "game area not found";
    return false;
  }

  std::string ReadLayout(const BoardLayout& layout, const testing::PaintOptions& options = {}) {
    Image img = Blank();
    testing::PaintTable(img, kAnchor, layout, options);
    client_->picture = img;
    EXPECT_TRUE(Turn()) << board_.statusText;
    return FormatBoard(LayoutOf(board_));
  }

  void Show(std::initializer_list<std::pair<int, Rect>> images) {
    Image img = Blank();
    for (const auto& [number, region] : images)
      img.Blit(testing::Reference(number), region.left + 5, region.top + 5);
    client_->picture = img;
  }

  GameRegions Regions() const { return GameRegions::FromAnchor(kAnchor); }

  sim::SimDesktop desk_;
  ReferenceImages refs_;
  std::vector<std::int32_t> glyphs_;
  RecordingClicker clicker_;
  ScreenReader reader_;
  Board board_;
  std::shared_ptr<PictureClient> client_;
  WindowId window_;
};

TEST_F(ScreenReaderTest, ReadsEveryKindOfCardSlotAndCell) {
  const std::string boards[] = {
      "###5hTs/##*/Kc/-/+/Ad9d/JsTh/-/Qh/2c/- 10 -,- 5h,*,+,-,Tc",
      "#####6s/Ah2d3c4s/-/*/7h8d9c/TdJhQsKc/-/-/+Qd/#3h/- 10 +,Qs Ah,-,Kd,Ts,*",
      "Kd/-/-/-/-/-/-/-/-/-/Qs 11 Ac,+ -,-,-,-,-",
  };
  for (const std::string& text : boards) {
    const BoardLayout layout = Parse(text);
    testing::PaintOptions options;
    options.bonusMarker = layout.columnCount == 11;
    EXPECT_EQ(ReadLayout(layout, options), FormatBoard(layout));
    EXPECT_TRUE(board_.areaLocated);
    EXPECT_EQ(board_.readFailures, 0);
    EXPECT_EQ(board_.statusText, "Monitoring game");
  }
}

// Turn after turn the reader looks at the same places; a card that changed there is read anew,
// and one that changed back too.
TEST_F(ScreenReaderTest, EachTurnReadsTheCardsAsTheyAreNow) {
  const std::string boards[] = {
      "##5h4s/Kc/-/-/-/-/-/-/-/Qh/- 10 -,- 5h,-,-,-,-",
      "##5h4h/Kc/-/-/-/-/-/-/-/Qh/- 10 -,- 5h,-,-,-,-",  // the last card's suit
      "##5h3h/Kc/-/-/-/-/-/-/-/Qh/- 10 -,- 5h,-,-,-,-",  // its rank
      "##5h3h/Kc/-/-/-/-/-/-/-/Qh/- 10 -,- 6h,-,-,-,-",  // a cell's card
      "##5h4s/Kc/-/-/-/-/-/-/-/Qh/- 10 -,- 5h,-,-,-,-",  // the first board again
  };
  for (const std::string& text : boards) {
    SCOPED_TRACE(text);
    const BoardLayout layout = Parse(text);
    EXPECT_EQ(ReadLayout(layout), FormatBoard(layout));
  }
}

TEST_F(ScreenReaderTest, SamplingPositionsAndColours) {
  ReadLayout(Parse("###5h/-/-/-/-/Kc/-/-/-/-/- 10 -,- -,-,-,-,-"));
  const Point origin{kAnchor.x - 723, kAnchor.y - 570};
  const CardSet& c0 = board_.columns[0];
  ASSERT_EQ(c0.GetCount(), 4);
  const int ys[] = {0, 6, 11, 17};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(c0[k].x, origin.x - 1);
    EXPECT_EQ(c0[k].y, origin.y + ys[k]);
  }
  EXPECT_EQ(c0[3].colour, 0x0000E7);
  EXPECT_EQ(board_.columns[5][0].x, origin.x + 72 * 5 + 1);
  EXPECT_EQ(board_.columns[5][0].colour, 0);
  EXPECT_EQ(board_.cardsRead, 5);
  // The empty stock slots read as black clubs without a rank.
  EXPECT_EQ(board_.stockSlots[0].rank, 0);
  EXPECT_EQ(board_.stockSlots[0].suit, kSuitClubs);
}

TEST_F(ScreenReaderTest, ExpectedBoardSuppliesCardsWhoseRankIsHidden) {
  const BoardLayout layout = Parse("9h8s/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-");
  testing::PaintOptions options;
  options.shown[{0, 0}] = FaceUpCard(6, kSuitClubs);  // the screen shows a 5 of clubs there
  // A visible strip of 13 rows: the expected board's card is taken.
  options.strips[{0, 0}] = 13;
  board_.expectedBoard = layout.columns;
  board_.expectedValid = true;
  EXPECT_EQ(ReadLayout(layout, options), FormatBoard(layout));
  // A strip of 14 rows is read from the screen.
  options.strips[{0, 0}] = 14;
  EXPECT_EQ(ReadLayout(layout, options), "5c8s/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-");
  // Without a valid expected board the screen is believed.
  options.strips[{0, 0}] = 13;
  board_.expectedValid = false;
  EXPECT_EQ(ReadLayout(layout, options), "5c8s/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-");
}

TEST_F(ScreenReaderTest, ALoneTInAColumnIsAJackAndTwoGlyphsAreATen) {
  testing::PaintOptions options;
  options.rankTexts[{0, 0}] = "1";   // one glyph, stored as "T"
  options.rankTexts[{1, 0}] = "11";  // two glyphs, whatever they are
  options.rankTexts[{2, 0}] = "10";
  EXPECT_EQ(ReadLayout(Parse("Kd/Qs/2c/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-"), options),
            "Jd/Ts/Tc/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-");
}

TEST_F(ScreenReaderTest, AnUnreadSuitIsTheExpectedCardsWhenRankAndColourAgree) {
  const BoardLayout layout = Parse("9s8h7s/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-");
  testing::PaintOptions options;
  options.hiddenSuits = {{0, 0}, {0, 1}, {0, 2}};
  // The expected 9s and 8h lend their suits; the expected 6s has another rank.
  board_.expectedBoard = ExpectedColumns("9s8h6s/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-");
  board_.expectedValid = true;
  EXPECT_EQ(ReadLayout(layout, options), "9s8h7c/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-");
  // Expected cards of the other colour lend nothing: black reads as clubs, red as diamonds.
  board_.expectedBoard = ExpectedColumns("9h8s7s/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-");
  EXPECT_EQ(ReadLayout(layout, options), "9c8d7s/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-");
  // Nor does an expected board that is not valid.
  board_.expectedValid = false;
  EXPECT_EQ(ReadLayout(layout, options), "9c8d7c/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-");
}

TEST_F(ScreenReaderTest, AFaceUpColumnCardEndsTheFreshDeal) {
  board_.rankUpState.newDealArmed = true;
  ReadLayout(Parse("#*/##/-/-/-/-/-/-/-/-/- 10 Qs,- 5h,-,-,-,-"));
  EXPECT_TRUE(board_.rankUpState.newDealArmed);  // no face-up card in a column yet
  ReadLayout(Parse("#*/#4c/-/-/-/-/-/-/-/-/- 10 Qs,- 5h,-,-,-,-"));
  EXPECT_FALSE(board_.rankUpState.newDealArmed);
}

TEST_F(ScreenReaderTest, CardsInStockSlotsAndFreeCellsCountAsRead) {
  const std::string slotsAndCells = "-/-/-/-/-/-/-/-/-/-/- 10 Ac,+ 5h,*,+,-,Tc";
  EXPECT_EQ(ReadLayout(Parse(slotsAndCells)), slotsAndCells);
  // Cell A's card and the four slots that show a card, a back or a face: the open, empty
  // cell B holds no card.
  EXPECT_EQ(board_.cardsRead, 5);
  EXPECT_EQ(board_.statusText, "Monitoring game");
  const std::string oneCell = "-/-/-/-/-/-/-/-/-/-/- 10 -,9h -,-,-,-,-";
  EXPECT_EQ(ReadLayout(Parse(oneCell)), oneCell);
  EXPECT_EQ(board_.cardsRead, 1);
}

// The card readers on a picture of their own: rectangles with exactly the pixels that decide.
class CardReaderTest : public ScreenReaderTest {
 protected:
  CardReaderTest() : capture_(refs_), readers_(capture_, glyphs_) {}

  // The readers on a fresh capture of the window.
  const CardReaders& Readers() {
    EXPECT_TRUE(capture_.Capture(desk_.GetPlatform(), window_));
    return readers_;
  }

  WindowCapture capture_;
  CardReaders readers_;
};

TEST_F(CardReaderTest, AFaceWithoutARankNeedsMoreFaceMarkPixelsThanItsReadersThreshold) {
  using Reader = RankReading (CardReaders::*)(const Rect&) const;
  struct Case {
    Reader reader;
    Rgb mark;
    int pixels;
    int rank;
  };
  const Rgb column{199, 208, 215};
  const Rgb slot{146, 163, 176};
  const Case cases[] = {
      {&CardReaders::ReadColumnRank, column, 7, 0},
      {&CardReaders::ReadColumnRank, column, 8, kRankPlaceholder},
      {&CardReaders::ReadSlotRank, slot, 5, 0},
      {&CardReaders::ReadSlotRank, slot, 6, kRankPlaceholder},
      {&CardReaders::ReadCellRank, column, 7, 0},
      {&CardReaders::ReadCellRank, column, 8, kRankPlaceholder},
  };
  const Rect face{100, 100, 121, 113};
  for (const Case& c : cases) {
    client_->picture = Blank();
    client_->picture.FillRect(face.left, face.top, face.right, face.bottom, testing::kWhite);
    for (int i = 0; i < c.pixels; ++i)
      client_->picture.Set(face.left + 2 + i, face.top + 4, c.mark);
    EXPECT_EQ((Readers().*c.reader)(face).rank, c.rank) << c.pixels;
  }
}

TEST_F(CardReaderTest, StripHeightCountsDarkAndLightPixelsOfEachRow) {
  // A 13 x 32 strip as the column reader measures it: rows of white face, a row with four
  // dark pixels (not yet an edge), the edge row with five, a row with nine light pixels (one
  // more is just too dark), and the next card's face from row 7 on (ten light pixels, one of
  // them as dark as a light pixel may be).
  const Rect strip{200, 100, 213, 132};
  constexpr Rgb kDark{90, 90, 90};
  const auto paint = [&](int darkInEdgeRow) {
    client_->picture = Blank();
    Image& img = client_->picture;
    img.FillRect(strip.left, strip.top, strip.right, strip.bottom, testing::kWhite);
    img.FillRect(strip.left, strip.top + 3, strip.left + 4, strip.top + 4, kDark);
    img.FillRect(strip.left, strip.top + 5, strip.left + darkInEdgeRow, strip.top + 6, kDark);
    img.FillRect(strip.left, strip.top + 6, strip.left + 3, strip.top + 7, kDark);
    img.Set(strip.left + 3, strip.top + 6, Rgb{239, 255, 255});
    img.FillRect(strip.left, strip.top + 7, strip.left + 3, strip.top + 8, kDark);
    img.Set(strip.left + 3, strip.top + 7, Rgb{240, 240, 240});
  };
  paint(5);
  EXPECT_EQ(Readers().StripHeight(strip), 7);
  // Four dark pixels make no edge anywhere, so no face follows one.
  paint(4);
  EXPECT_EQ(Readers().StripHeight(strip), 0);
}

TEST_F(ScreenReaderTest, RankUpReadsStockAndCellCardsOnly) {
  board_.rankUp = 1;
  board_.rankUpState.newDealArmed = true;
  ReadLayout(Parse("#5h/-/-/-/-/-/-/-/-/-/- 10 +,Qs 7d,*,-,-,-"));
  ASSERT_EQ(board_.columns[0].GetCount(), 2);
  EXPECT_EQ(board_.columns[0][1].rank, 0);  // face-up cards stay blank
  EXPECT_TRUE(board_.rankUpState.newDealArmed);
  EXPECT_EQ(board_.cells[0].rank, 0);  // the open, empty cell is not looked at
  EXPECT_EQ(board_.cells[1].rank, 13);
  EXPECT_EQ(board_.stockSlots[0].rank, 8);
  EXPECT_EQ(board_.stockSlots[1].rank, 1);
}

TEST_F(ScreenReaderTest, FreeColumnSettingAndAnEmptyTable) {
  board_.useFreeColumn = 1;
  EXPECT_EQ(ReadLayout(Parse("Kd/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-")),
            "Kd/-/-/-/-/-/-/-/-/-/- 11 -,- -,-,-,-,-");
  board_.useFreeColumn = 0;
  client_->picture = Blank();
  testing::PaintTable(client_->picture, kAnchor, Parse("-/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-"));
  EXPECT_FALSE(Turn());
  EXPECT_EQ(board_.statusText, "No moves left");
  EXPECT_EQ(board_.cardsRead, 0);
}

TEST_F(ScreenReaderTest, ButtonScreensSetTheirStatusAndAreClickedOnlyDuringPlay) {
  const GameRegions r = Regions();
  // Where each is clicked, given the centre of the button found: its whole region, but for
  // the return-to-game captions, whose region shrinks around the caption found. The continue
  // screen is clicked in the region its caption was found in.
  const auto region = [](Rect rect) { return [rect](Point) { return rect; }; };
  const auto around = [](int left, int top, int right, int bottom) {
    return [=](Point c) { return InclusiveRect(c.x - left, c.y - top, c.x + right, c.y + bottom); };
  };
  struct Case {
    int image;
    Rect region;
    const char* status;
    ScreenKind kind;
    std::function<Rect(Point)> clicked;
  };
  const Case cases[] = {
      {kImageNewGameButton, r.newGame, "Starting new game", ScreenKind::kNewGame,
       region(r.newGame)},
      {kImageContinueGame, r.returnToGame, "Showing Splash", ScreenKind::kReturnToGame,
       around(50, 4, 70, 29)},
      {kImageBackToGameLit, r.returnToGame, "Showing Splash", ScreenKind::kReturnToGame,
       around(70, 15, 70, 15)},
      {kImageContinueCaption, r.continueButton, "Showing Splash", ScreenKind::kContinue,
       region(r.continueButton)},
      {kImageOkButton, r.okButton, "Starting new game", ScreenKind::kOkButton, region(r.okButton)},
      {kImageOkCaption, r.okButton, "Starting new game", ScreenKind::kOkButton, region(r.okButton)},
      {kImageLevelUpButtonLit, r.levelUp, "Level Up", ScreenKind::kLevelUp, region(r.levelUp)},
  };
  for (const bool play : {false, true}) {
    board_.autoPlay = play;
    for (const Case& c : cases) {
      clicker_.rects.clear();
      Show({{c.image, c.region}});
      board_.rankUpState.pressCount = 3;
      EXPECT_FALSE(Turn());
      EXPECT_EQ(board_.statusText, c.status) << c.image;
      EXPECT_EQ(reader_.LastScreen(), c.kind) << c.image;
      EXPECT_EQ(board_.rankUpState.pressCount, 0);
      EXPECT_FALSE(board_.boardShown);
      ASSERT_EQ(clicker_.rects.size(), play ? 1u : 0u) << c.image;
      if (play) {
        // The click lands where the button was found.
        const Image img = testing::Reference(c.image);
        const Point button{c.region.left + 5 + img.Width() / 2,
                           c.region.top + 5 + img.Height() / 2};
        EXPECT_TRUE(clicker_.rects[0].Contains(button)) << c.image;
        EXPECT_EQ(clicker_.rects[0], c.clicked(button)) << c.image;
      }
    }
  }
}

TEST_F(ScreenReaderTest, NewDealBarCountsOnlyWhileArmed) {
  Show({{kImageNewDealBar, Regions().newDealBar}, {kImagePlayingBar, Regions().playing}});
  Turn();
  EXPECT_NE(board_.statusText, "Starting new game");
  board_.rankUpState.newDealArmed = true;
  Turn();
  EXPECT_EQ(board_.statusText, "Starting new game");
}

TEST_F(ScreenReaderTest, ScoreScreenCountsEachGameOnce) {
  const Rect score = Regions().score;
  board_.autoPlay = 1;
  board_.playFlag = true;
  board_.alwaysPlayAgain = 0;
  Show({{kImageScoreButton, score}});
  for (int i = 0; i < 3; ++i) Turn();  // the first score screen counts, even unseen
  EXPECT_EQ(reader_.GamesPlayed(), 1);
  EXPECT_EQ(reader_.GamesWon(), 1);
  EXPECT_EQ(board_.statusText, "Showing Score");
  EXPECT_TRUE(board_.gameOver);
  EXPECT_FALSE(reader_.GameInProgress());
  EXPECT_EQ(clicker_.rects.size(), 3u);
  // A game is played, then lost.
  ReadLayout(Parse("Kd/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-"));
  EXPECT_EQ(board_.statusText, "Playing");
  EXPECT_TRUE(reader_.GameInProgress());
  Show({{kImageScoreButtonLit, score}});
  client_->picture.FillRect(kAnchor.x - 489, kAnchor.y - 491, kAnchor.x - 485, kAnchor.y - 488,
                            Rgb{82, 43, 4});  // 12 pixels of the loss marker
  board_.alwaysPlayAgain = 1;
  Turn();
  EXPECT_EQ(reader_.GamesPlayed(), 2);
  EXPECT_EQ(reader_.GamesWon(), 1);
  EXPECT_FALSE(board_.gameOver);  // playing again clears it
}

// Another window lying over the loss marker hides it: the lost game must not be counted as
// won. The score screen waits (no count, no click) until the marker shows again, and then
// counts the game once.
TEST_F(ScreenReaderTest, ScoreScreenWaitsWhileAWindowCoversTheLossMarker) {
  board_.autoPlay = 1;
  board_.playFlag = true;
  board_.alwaysPlayAgain = 0;
  Show({{kImageScoreButton, Regions().score}});
  const Point marker = kAnchor + Point{-489, -491};  // the marker's top-left corner
  client_->picture.FillRect(marker.x, marker.y, marker.x + 4, marker.y + 3, Rgb{82, 43, 4});
  sim::WindowSpec coverSpec;
  coverSpec.className = "Notes";
  coverSpec.title = "Notes";
  coverSpec.colour = testing::kFelt;
  coverSpec.rect = Rect{kWindowRect.left + marker.x - 10, kWindowRect.top + marker.y - 10,
                        kWindowRect.left + marker.x + 60, kWindowRect.top + marker.y + 60};
  const WindowId cover = desk_.CreateWindow(coverSpec);
  ASSERT_TRUE(cover);
  for (int i = 0; i < 2; ++i) Turn();
  EXPECT_EQ(reader_.LastScreen(), ScreenKind::kScore);
  EXPECT_EQ(board_.statusText, "Showing Score");
  EXPECT_EQ(reader_.GamesPlayed(), 0);
  EXPECT_EQ(reader_.GamesWon(), 0);
  EXPECT_TRUE(reader_.GameInProgress());
  EXPECT_FALSE(board_.gameOver);
  EXPECT_TRUE(clicker_.rects.empty());  // the score screen stays until it can be judged
  // The cover goes away: the game is counted, as lost, and only once.
  ASSERT_TRUE(desk_.DestroyWindow(cover));
  for (int i = 0; i < 2; ++i) Turn();
  EXPECT_EQ(reader_.GamesPlayed(), 1);
  EXPECT_EQ(reader_.GamesWon(), 0);
  EXPECT_TRUE(board_.gameOver);
  EXPECT_EQ(clicker_.rects.size(), 2u);
}

TEST_F(ScreenReaderTest, PlayingScreenKeepsTheTextOfAnEndedGameWhileMonitoring) {
  const std::string table = "Kd/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-";
  ReadLayout(Parse(table));
  board_.gameOver = true;
  board_.statusText = "Game over";
  ReadLayout(Parse(table));
  EXPECT_EQ(board_.statusText, "Game over");
  board_.gameOver = false;
  ReadLayout(Parse(table));
  EXPECT_EQ(board_.statusText, "Monitoring game");
  EXPECT_TRUE(clicker_.rects.empty());
}

TEST_F(ScreenReaderTest, PopupsAtTheirFixedPlacesAndTheDisplayDepth) {
  board_.autoPlay = 1;
  client_->picture = Blank();
  client_->picture.Blit(testing::Reference(kImagePopupPattern), 423, 372);
  Turn();
  EXPECT_EQ(board_.statusText, "Showing window");
  ASSERT_EQ(clicker_.points.size(), 1u);
  EXPECT_EQ(clicker_.points[0], (Point{423, 372}));

  // Pop-up B: the 16-bit display selects images 132 and 136, others 133 and 137. Images
  // drawn in 5-6-5 colours look the same at both depths.
  const auto quantised = [](int number) {
    Image img = testing::Reference(number);
    for (int y = 0; y < img.Height(); ++y)
      for (int x = 0; x < img.Width(); ++x) {
        const Rgb c = img.At(x, y);
        const auto q = [](int v, int bits) {
          const int hi = v >> (8 - bits);
          return static_cast<std::uint8_t>((hi << (8 - bits)) | (hi >> (2 * bits - 8)));
        };
        img.Set(x, y, Rgb{q(c.r, 5), q(c.g, 6), q(c.b, 5)});
      }
    return img;
  };
  // Pop-up A's pattern is found on a 16-bit display too, from its one true-colour image.
  desk_.SetBitsPerPixel(16);
  clicker_.points.clear();
  Turn();
  EXPECT_EQ(board_.statusText, "Showing window");
  EXPECT_EQ(clicker_.points.size(), 1u);

  for (const int n : {kImageLogo16Bit, kImageBlueCorner, kImageOkCaption16Bit, kImageOkCaption})
    refs_.Add(n, quantised(n));
  struct Case {
    int bits, logo, ok;
    bool popup;
  };
  const Case cases[] = {{16, kImageLogo16Bit, kImageOkCaption16Bit, true},
                        {16, kImageBlueCorner, kImageOkCaption, false},
                        {32, kImageBlueCorner, kImageOkCaption, true},
                        {24, kImageLogo16Bit, kImageOkCaption16Bit, false}};
  for (const Case& c : cases) {
    desk_.SetBitsPerPixel(c.bits);
    clicker_.points.clear();
    client_->picture = Blank();
    client_->picture.Blit(quantised(c.logo), 115, 103);
    client_->picture.Blit(quantised(c.ok), 281, 253);
    Turn();
    EXPECT_EQ(board_.screenBits, c.bits);
    EXPECT_EQ(board_.statusText == "Showing window", c.popup) << c.bits << " " << c.logo;
    EXPECT_EQ(clicker_.points.size(), c.popup ? 1u : 0u);
    if (c.popup) {
      EXPECT_EQ(clicker_.points[0], (Point{290, 260}));
    }
  }
}

TEST_F(ScreenReaderTest, UnknownScreensCountFailuresUntilTheWindowIsDropped) {
  client_->picture = Blank();
  for (int i = 1; i <= 11; ++i) {
    Turn();
    EXPECT_EQ(board_.statusText, "Cannot find new deal");
    EXPECT_EQ(board_.readFailures, i);
    EXPECT_EQ(static_cast<bool>(board_.gameWindow), i <= 10) << i;
  }
  ReadLayout(Parse("Kd/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-"));
  EXPECT_EQ(board_.readFailures, 0);
}

TEST_F(ScreenReaderTest, PaletteDisplayAndLostWindow) {
  board_.lastGameWindow = window_;
  desk_.SetBitsPerPixel(8);
  reader_.ReadScreen(board_, Rect{100, 40, 665, 427});
  EXPECT_EQ(board_.screenBits, 8);
  EXPECT_EQ(board_.statusText, "256 color mode is not supported");
  EXPECT_FALSE(board_.gameWindow);
  EXPECT_FALSE(board_.areaLocated);
  // A capture of a window that no longer exists.
  desk_.SetBitsPerPixel(32);
  reader_.ReadScreen(board_, Rect{});
  EXPECT_EQ(board_.statusText, "Waiting");
  desk_.DestroyWindow(window_);
  reader_.ReadScreen(board_, Rect{});
  EXPECT_EQ(board_.statusText, "Game not found");
}

TEST_F(ScreenReaderTest, MissingReferenceImagesOrGlyphSetsRefuseToSearch) {
  EXPECT_EQ(reader_.MissingData(), "");
  ReferenceImages partial = testing::SyntheticReferences();
  partial.Add(kImageHelpButtonLit, Image());  // does not load
  std::vector<std::int32_t> noSuits = testing::FontGlyphTable();
  // The table without its last section (set 2012).
  noSuits.erase(std::find(noSuits.begin(), noSuits.end(), 2012), noSuits.end());
  RecordingClicker clicker;
  const ScreenReader blind(desk_.GetPlatform(), partial, noSuits, clicker);
  EXPECT_EQ(blind.MissingData(),
            "Cannot read the game, its data is missing: reference images 197; glyph sets 2012");
  const std::vector<std::int32_t> broken = {2004, 65, 0, 1, 3};
  EXPECT_NE(ScreenReader(desk_.GetPlatform(), ReferenceImages(), broken, clicker)
                .MissingData()
                .find("the glyph table is malformed"),
            std::string::npos);

  // Such a reader never looks for the game, however plainly it shows.
  ScreenReader reader(desk_.GetPlatform(), partial, noSuits, clicker);
  client_->picture = Blank();
  testing::PaintTable(client_->picture, kAnchor, Parse("Kd/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-"));
  for (int i = 0; i < 8; ++i) {
    EXPECT_FALSE(reader.FindGameWindow(board_));
    EXPECT_FALSE(reader.CheckGameArea(board_));
    EXPECT_EQ(board_.statusText, blind.MissingData());
  }
  EXPECT_FALSE(reader.AreaFound());
  EXPECT_FALSE(board_.gameWindow);
}

TEST_F(ScreenReaderTest, WindowSearchStatusesAndTheLoweredTextsOfAPendingZoomReset) {
  desk_.SetForegroundWindow(window_);
  client_->picture = Blank();
  EXPECT_TRUE(reader_.FindGameWindow(board_));
  EXPECT_EQ(board_.statusText, "Waiting");
  EXPECT_FALSE(reader_.CheckGameArea(board_));  // phase 1: no search yet; reset armed
  EXPECT_EQ(board_.statusText, "searching for game area");
  board_.gameWindow = kNoWindow;
  EXPECT_TRUE(reader_.FindGameWindow(board_));
  EXPECT_EQ(board_.statusText, "waiting");
  desk_.AdvanceTime(3000);
  EXPECT_FALSE(reader_.CheckGameArea(board_));  // sends the reset
  EXPECT_EQ(board_.statusText, "Searching for game area");
  // The window closes: "Game not found".
  desk_.DestroyWindow(window_);
  EXPECT_FALSE(reader_.FindGameWindow(board_));
  EXPECT_EQ(board_.statusText, "Game not found");
}

// While the game was closed, the window search took the topmost other window on trust (one
// that had covered the game). When the game opens again in a new window the anchor is found
// there, and every position is measured from it: that window, not the one kept on trust, is
// the game window that is read and pressed in.
TEST_F(ScreenReaderTest, TheGameWindowIsTheOneTheAnchorWasFoundIn) {
  const BoardLayout layout = Parse("Kd/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-");
  ReadLayout(layout);
  ASSERT_EQ(board_.gameWindow, window_);
  desk_.DestroyWindow(window_);
  sim::WindowSpec coverSpec;
  coverSpec.className = "Notes";
  coverSpec.title = "Notes";
  coverSpec.rect = Rect{0, 0, 700, 600};
  const WindowId cover = desk_.CreateWindow(coverSpec);
  for (int i = 0; i < 3 && board_.gameWindow != cover; ++i) {
    reader_.FindGameWindow(board_);
    reader_.CheckGameArea(board_);
  }
  ASSERT_EQ(board_.gameWindow, cover);

  sim::WindowSpec again;
  again.className = "MozillaWindowClass";
  again.title = "Spider - Mozilla Firefox";
  again.rect = kWindowRect.Offset(600, 0);
  const WindowId reopened = desk_.CreateWindow(again, client_);
  desk_.SetForegroundWindow(reopened);
  ReadLayout(layout);
  EXPECT_EQ(board_.gameWindow, reopened);
  EXPECT_EQ(board_.lastGameWindow.load(), reopened);
}

}  // namespace
}  // namespace brovik
