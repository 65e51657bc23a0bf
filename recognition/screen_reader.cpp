#include "recognition/screen_reader.h"

#include <mutex>

#include "recognition/board_geometry.h"
#include "recognition/status_text.h"

namespace brovik {

namespace {

// Display depths.
constexpr int kPaletteDisplayBits = 8;
constexpr int kHighColourDisplayBits = 16;

// The two pop-ups, found at fixed places of the window's top-left part: the striped one by its
// close tab, which is also where it is clicked away; the blue one by its shaded corner and
// the caption of its OK button, which is clicked.
constexpr Point kStripedPopupTab{423, 372};
constexpr Point kBluePopupCorner{115, 103};
constexpr Point kBluePopupOkCaption{281, 253};
constexpr Point kBluePopupOkButton{290, 260};

// --- Card table ---

constexpr int kFirstFaceDownStep = 6;
constexpr int kShortFaceDownStep = 5;
constexpr int kLongFaceDownStep = 6;
// The step below a face-up or closed card when the next card's face is not found.
constexpr int kDefaultCardStep = 23;

constexpr Rgb kBlueBack{85, 184, 218};
constexpr int kBlueBackTolerance = 35;
constexpr Rgb kMagentaBack{183, 16, 126};
constexpr Rgb kPinkBack{231, 197, 223};
constexpr int kClosedBackTolerance = 10;
constexpr int kClosedBackMinPixels = 3;
constexpr Rgb kWhite{255, 255, 255};
constexpr int kColumnWhiteTolerance = 10;
constexpr int kColumnWhiteMinPixels = 14;
constexpr int kCellWhiteTolerance = 25;
constexpr int kCellWhiteMinPixels = 5;
constexpr Rgb kPurpleBack{117, 16, 174};
constexpr int kPurpleBackTolerance = 25;
constexpr int kPurpleBackMinPixels = 3;
constexpr Rgb kPaleCell{213, 255, 255};
constexpr int kPaleCellTolerance = 5;
constexpr int kPaleCellMinPixels = 5;

std::int32_t InkColour(bool red) {
  return red ? kRedCardColour : kBlackCardColour;
}

// The message of a reader that lacks reference images or glyph sets; empty when it lacks
// nothing.
std::string DescribeMissingData(const ReferenceImages& images, const TextRecog& glyphs) {
  std::string numbers;
  for (const int number : kReferenceImageNumbers)
    if (!images.LoadReferenceBitmap(number))
      numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
  std::string sets;
  for (const int set : kReaderGlyphSets)
    if (glyphs.GlyphCount(set) == 0) sets += (sets.empty() ? "" : ", ") + std::to_string(set);
  std::string message;
  if (!numbers.empty()) message += "reference images " + numbers;
  if (!sets.empty()) message += (message.empty() ? "" : "; ") + std::string("glyph sets ") + sets;
  if (!glyphs.TableValid())
    message += (message.empty() ? "" : "; ") + std::string("the glyph table is malformed");
  return message.empty() ? message : "Cannot read the game, its data is missing: " + message;
}

}  // namespace

const char* ScreenKindName(ScreenKind kind) {
  switch (kind) {
    case ScreenKind::kNone:
      return "none";
    case ScreenKind::kStripedPopup:
      return "striped-popup";
    case ScreenKind::kBluePopup:
      return "blue-popup";
    case ScreenKind::kNewDealBar:
      return "new-deal-bar";
    case ScreenKind::kNewGame:
      return "new-game";
    case ScreenKind::kReturnToGame:
      return "return-to-game";
    case ScreenKind::kContinue:
      return "continue";
    case ScreenKind::kOkButton:
      return "ok-button";
    case ScreenKind::kLevelUp:
      return "level-up";
    case ScreenKind::kScore:
      return "score";
    case ScreenKind::kPlaying:
      return "playing";
    case ScreenKind::kUnknown:
      return "unknown";
  }
  return "none";
}

ScreenReader::ScreenReader(Platform& platform, const ReferenceImages& images,
                           std::span<const std::int32_t> glyphTable, GameClicker& clicker)
    : platform_(platform),
      gameScreen_(platform, images, glyphTable, clicker),
      missingData_(DescribeMissingData(images, gameScreen_.Recognizer())) {}

bool ScreenReader::FindGameWindow(Board& board) {
  if (!missingData_.empty()) {
    board.statusText = missingData_;
    return false;
  }
  if (board.gameWindow && platform_.windows.IsWindow(board.gameWindow)) return true;
  board.gameWindow = kNoWindow;
  if (gameScreen_.FindGameWindow()) {
    board.gameWindow = gameScreen_.GameWindow();
    board.lastGameWindow = board.gameWindow;
  }
  if (!board.gameWindow) {
    SetStatus(board.statusText, platform_.windows.IsWindow(board.lastGameWindow)
                                    ? Status::kWaiting
                                    : Status::kGameNotFound);
    return false;
  }
  if (gameScreen_.GetAnchor() == Point{}) {
    SetStatus(board.statusText, Status::kWaiting);
    if (gameScreen_.ZoomResetPending()) LowerStatus(board.statusText);
  }
  return true;
}

bool ScreenReader::CheckGameArea(Board& board) {
  if (!missingData_.empty()) {
    board.statusText = missingData_;
    board.areaLocated = false;
    return false;
  }
  gameScreen_.SetAutoPlayCopy(board.autoPlay != 0);
  if (!gameScreen_.LocateGameArea()) {
    SetStatus(board.statusText, Status::kSearchingGameArea);
    if (gameScreen_.ZoomResetPending()) LowerStatus(board.statusText);
    return false;
  }
  std::lock_guard lock(board.captureLock);
  const Rect outer = platform_.windows.WindowRect(board.gameWindow).value_or(Rect{});
  const Point anchor = gameScreen_.GetAnchor();
  gameScreen_.SetBoardOrigin(
      {anchor.x - kBoardOriginFromAnchorX, anchor.y - kBoardOriginFromAnchorY});
  const Rect captureRect = outer.Empty()
                               ? Rect{}
                               : Rect{outer.left, outer.top, outer.left + kPopupCaptureWidth,
                                      outer.top + kPopupCaptureHeight};
  ReadScreen(board, captureRect);
  return board.areaLocated;
}

bool ScreenReader::ReadScreen(Board& board, Rect captureRect) {
  lastScreen_ = ScreenKind::kNone;
  const auto capture = CaptureScreenRect(platform_.screen, captureRect);
  if (capture) board.screenBits = capture->bitsPerPixel;
  const bool lastWindowExists = platform_.windows.IsWindow(board.lastGameWindow);
  if (!capture || capture->bitsPerPixel == kPaletteDisplayBits) {
    SetStatus(board.statusText, !lastWindowExists ? Status::kGameNotFound
                                : capture         ? Status::k256Colours
                                                  : Status::kWaiting);
    board.areaLocated = false;
    board.gameWindow = kNoWindow;
    return true;
  }
  if (ClassifyScreen(board, *capture)) {
    board.areaLocated = false;
    return true;
  }
  if (!board.areaLocated) {
    if (board.readFailures > kMaxReadFailures) board.gameWindow = kNoWindow;
    return true;
  }
  ReadBoard(board);
  return true;
}

void ScreenReader::EndingE(Board& board) {
  if (board.alwaysPlayAgain) board.gameOver = false;
  board.ResetGameState();
  board.boardShown = false;
  gameInProgress_ = true;
}

bool ScreenReader::ClassifyScreen(Board& board, const ScreenCapture& capture) {
  GameScreen& gs = gameScreen_;
  const bool highColour = board.screenBits == kHighColourDisplayBits;
  const ColourDepth depth = highColour ? ColourDepth::kHighColour : ColourDepth::kTrueColour;
  const bool autoPlay = board.autoPlay != 0;

  // The pop-ups, at fixed places of the capture.
  if (gs.ImageAtPosition(kImagePopupPattern, capture.image, kStripedPopupTab, depth)) {
    lastScreen_ = ScreenKind::kStripedPopup;
    SetStatus(board.statusText, Status::kShowingWindow);
    if (autoPlay) gs.ClickGamePoint(kStripedPopupTab);
    EndingE(board);
    return true;
  }
  if (gs.ImageAtPosition(highColour ? kImageLogo16Bit : kImageBlueCorner, capture.image,
                         kBluePopupCorner, depth) &&
      gs.ImageAtPosition(highColour ? kImageOkCaption16Bit : kImageOkCaption, capture.image,
                         kBluePopupOkCaption, depth)) {
    lastScreen_ = ScreenKind::kBluePopup;
    SetStatus(board.statusText, Status::kShowingWindow);
    if (autoPlay) gs.ClickGamePoint(kBluePopupOkButton);
    board.boardShown = false;
    if (board.alwaysPlayAgain) board.gameOver = false;
    gameInProgress_ = true;
    return true;
  }

  // 3 to 8: screens left by a click on their button.
  struct ButtonScreen {
    bool (GameScreen::*test)(bool);
    Status status;
    ScreenKind kind;
  };
  const ButtonScreen buttonScreens[] = {
      {&GameScreen::NewDealBarTest, Status::kStartingNewGame, ScreenKind::kNewDealBar},
      {&GameScreen::NewGameTest, Status::kStartingNewGame, ScreenKind::kNewGame},
      {&GameScreen::ReturnToGameTest, Status::kShowingSplash, ScreenKind::kReturnToGame},
      {&GameScreen::ContinueTest, Status::kShowingSplash, ScreenKind::kContinue},
      {&GameScreen::OkButtonTest, Status::kStartingNewGame, ScreenKind::kOkButton},
      {&GameScreen::LevelUpTest, Status::kLevelUp, ScreenKind::kLevelUp},
  };
  for (const ButtonScreen& screen : buttonScreens) {
    if (screen.test == &GameScreen::NewDealBarTest && !board.rankUpState.newDealArmed) continue;
    if (!(gs.*screen.test)(false)) continue;
    lastScreen_ = screen.kind;
    board.rankUpState.pressCount = 0;
    board.rankUpState.lastPressedColumn = -1;
    if (autoPlay) (gs.*screen.test)(true);
    SetStatus(board.statusText, screen.status);
    EndingE(board);
    return true;
  }

  // 9: the score screen ends a game, counted once.
  if (gs.ScoreTest(false)) {
    lastScreen_ = ScreenKind::kScore;
    board.rankUpState.pressCount = 0;
    board.rankUpState.lastPressedColumn = -1;
    if (gameInProgress_) {
      ++gamesPlayed_;
      gameInProgress_ = false;
      if (!gs.LossTest()) ++gamesWon_;
    }
    SetStatus(board.statusText, Status::kShowingScore);
    if (board.playFlag) board.gameOver = true;
    board.boardShown = false;
    if (autoPlay) gs.ScoreTest(true);
    if (board.alwaysPlayAgain) board.gameOver = false;
    return true;
  }

  // 10: the card table.
  if (gs.PlayingTest()) {
    lastScreen_ = ScreenKind::kPlaying;
    if (autoPlay)
      SetStatus(board.statusText, Status::kPlaying);
    else if (!board.gameOver)
      SetStatus(board.statusText, Status::kMonitoringGame);
    board.boardShown = true;
    gameInProgress_ = true;
    board.areaLocated = true;
    return false;
  }

  // 11: nothing known.
  lastScreen_ = ScreenKind::kUnknown;
  SetStatus(board.statusText, Status::kCannotFindNewDeal);
  ++board.readFailures;
  board.areaLocated = false;
  return false;
}

void ScreenReader::ReadColumn(Board& board, int i) {
  GameScreen& gs = gameScreen_;
  CardSet& pile = board.columns[static_cast<std::size_t>(i)];
  const CardSet& expected = board.expectedBoard[static_cast<std::size_t>(i)];
  pile = CardSet();
  const Point origin = gs.BoardOrigin();
  const int x = ColumnSampleX(origin.x, i);
  const int firstY = origin.y;
  int y = firstY;
  int faceUpRead = 0;
  bool shortStepNext = true;

  for (;;) {
    // A face-down card, only above every face-up card.
    if (faceUpRead == 0 && gs.CountColour(kBlueBack, InclusiveRect(x - 3, y - 1, x + 3, y + 1),
                                          kBlueBackTolerance) > 0) {
      Card card;
      card.SetRank(kRankFaceDown);
      card.x = x;
      card.y = y;
      pile.Add(card);
      ++board.cardsRead;
      int step = kFirstFaceDownStep;
      if (y == firstY) {
        shortStepNext = true;
      } else {
        step = shortStepNext ? kShortFaceDownStep : kLongFaceDownStep;
        shortStepNext = !shortStepNext;
      }
      y += step;
      continue;
    }

    // A closed card, magenta or pink.
    const Rect closedArea = InclusiveRect(x - 3, y + 5, x + 3, y + 7);
    if (gs.CountColour(kMagentaBack, closedArea, kClosedBackTolerance) >= kClosedBackMinPixels ||
        gs.CountColour(kPinkBack, closedArea, kClosedBackTolerance) >= kClosedBackMinPixels) {
      Card card;
      card.SetRank(kRankClosed);
      card.x = x;
      card.y = y + 2;
      pile.Add(card);
      const int h = gs.StripHeight(InclusiveRect(x - 4, y - 1, x + 8, y + 31));
      y += h != 0 ? h : kDefaultCardStep;
      ++board.cardsRead;
      ++faceUpRead;
      continue;
    }

    // The end of the column: no card face here.
    if (gs.CountColour(kWhite, InclusiveRect(x - 3, y - 1, x + 3, y + 1), kColumnWhiteTolerance) <
        kColumnWhiteMinPixels)
      break;

    // A face-up card.
    const int h = gs.StripHeight(InclusiveRect(x - 4, y - 1, x + 8, y + 31));
    Card card;
    if (!board.rankUp) {
      const RankReading rank = gs.ReadColumnRank(ColumnRankRect(x, y));
      card.SetRank(rank.rank);
      if (rank.rank != kRankPlaceholder) {
        card.suit = gs.ReadColumnSuit(ColumnSuitRect(x, y), rank.red);
        card.colour = InkColour(rank.red);
      }
      board.rankUpState.newDealArmed = false;
    }
    const int n = pile.GetCount();
    const bool expectedHasCard = board.expectedValid && expected.GetCount() > n;
    if (h > 0 && h < kMinReadableStrip && expectedHasCard) {
      card.colour = expected[n].colour;
      card.rank = expected[n].rank;
      card.suit = expected[n].suit;
    }
    if (card.suit == kSuitNone) {
      if (expectedHasCard && expected[n].colour == card.colour && expected[n].rank == card.rank)
        card.suit = expected[n].suit;
      else
        card.suit = card.colour == kBlackCardColour ? kSuitClubs : kSuitDiamonds;
    }
    card.x = x;
    card.y = y;
    pile.Add(card);
    ++board.cardsRead;
    ++faceUpRead;
    y += h != 0 ? h : kDefaultCardStep;
  }
}

void ScreenReader::ReadStockSlots(Board& board) {
  GameScreen& gs = gameScreen_;
  const Point anchor = gs.GetAnchor();
  for (Card& slot : board.stockSlots) {
    slot = Card();
    slot.SetRank(kRankFaceDown);
  }
  for (int s = 0; s < kStockSlotCount; ++s) {
    Card& slot = board.stockSlots[static_cast<std::size_t>(s)];
    const SlotGeometry& rects = kSlotGeometry[static_cast<std::size_t>(s)];
    const Rect rankRect = rects.rank.Offset(anchor);
    const RankReading rank = gs.ReadSlotRank(rankRect);
    slot.SetRank(rank.rank);
    if (rank.rank == kRankPlaceholder) {
      slot.suit = kSuitNone;
    } else {
      slot.suit = gs.ReadSlotSuit(rects.suit.Offset(anchor), rank.red);
      slot.colour = InkColour(rank.red);
    }
    if (slot.suit == kSuitNone)
      slot.suit = slot.colour == kBlackCardColour ? kSuitClubs : kSuitDiamonds;
    if (slot.rank == kRankFaceDown) {
      if (gs.CountColour(kPurpleBack, rankRect, kPurpleBackTolerance) >= kPurpleBackMinPixels) {
        slot.rank = kRankClosed;  // keeps its colour
        ++board.cardsRead;
      }
    } else {
      ++board.cardsRead;
    }
  }
}

void ScreenReader::ReadCells(Board& board) {
  GameScreen& gs = gameScreen_;
  const Point anchor = gs.GetAnchor();
  for (int c = 0; c < kCellCount; ++c) {
    const CellGeometry& rects = kCellGeometry[static_cast<std::size_t>(c)];
    Card& cell = board.cells[static_cast<std::size_t>(c)];
    cell = Card();
    cell.SetRank(kRankFaceDown);
    const Point position = anchor + rects.position;
    cell.x = position.x;
    cell.y = position.y;
    const auto pale = [&](const Rect& rect) {
      return gs.CountColour(kPaleCell, rect.Offset(anchor), kPaleCellTolerance) >=
             kPaleCellMinPixels;
    };
    if (!board.rankUp && (pale(rects.pale) || pale(rects.paleBelowBar)))
      cell.SetRank(kRankPlaceholder);
    if (gs.CountColour(kWhite, rects.white.Offset(anchor), kCellWhiteTolerance) <
        kCellWhiteMinPixels)
      continue;
    const RankReading rank = gs.ReadCellRank(rects.rank.Offset(anchor));
    cell.SetRank(rank.rank);
    if (rank.rank != kRankFaceDown) ++board.cardsRead;
    if (rank.rank == kRankPlaceholder) {
      cell.suit = kSuitNone;
    } else {
      cell.suit = gs.ReadCellSuit(rects.suit.Offset(anchor), rank.red);
      cell.colour = InkColour(rank.red);
    }
  }
}

void ScreenReader::ReadBoard(Board& board) {
  // 1: the free column's marker decides how many columns there are.
  if (gameScreen_.BonusColumnTest()) {
    board.columnCount = kColumnSlots;
  } else {
    board.columnCount = kTableauColumns;
    board.columns[kFreeColumn] = CardSet();
  }
  board.cardsRead = 0;
  // 2 to 4: columns, stock slots, free cells.
  for (int i = 0; i < board.columnCount; ++i) ReadColumn(board, i);
  ReadStockSlots(board);
  ReadCells(board);
  // 5.
  if (board.cardsRead == 0) {
    SetStatus(board.statusText, Status::kNoMovesLeft);
    board.areaLocated = false;
    return;
  }
  if (board.useFreeColumn) board.columnCount = kColumnSlots;
  board.readFailures = 0;
  board.areaLocated = true;
}

}  // namespace brovik
