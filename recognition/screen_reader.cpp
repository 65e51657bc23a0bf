#include "recognition/screen_reader.h"

#include <mutex>

#include "recognition/board_geometry.h"
#include "recognition/status_text.h"

namespace brovik {

namespace {

// Display depths.
constexpr int kPaletteDisplayBits = 8;
constexpr int kHighColourDisplayBits = 16;

// Where the pop-ups are clicked away: the striped one on its close tab, the blue one on its
// OK button.
constexpr Point kStripedPopupTab{423, 372};
constexpr Point kBluePopupOkButton{290, 260};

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
      clicker_(clicker),
      capture_(images),
      finder_(platform, capture_),
      tests_(capture_, clicker),
      readers_(capture_, glyphTable),
      boardReader_(capture_, readers_),
      missingData_(DescribeMissingData(images, readers_.Glyphs())) {}

bool ScreenReader::FindGameWindow(Board& board) {
  if (!missingData_.empty()) {
    board.statusText = missingData_;
    return false;
  }
  if (board.gameWindow && platform_.windows.IsWindow(board.gameWindow)) return true;
  board.gameWindow = kNoWindow;
  if (finder_.FindGameWindow()) {
    board.gameWindow = finder_.GameWindow();
    board.lastGameWindow = board.gameWindow;
  }
  if (!board.gameWindow) {
    SetStatus(board.statusText, platform_.windows.IsWindow(board.lastGameWindow)
                                    ? Status::kWaiting
                                    : Status::kGameNotFound);
    return false;
  }
  if (finder_.Anchor() == Point{}) {
    SetStatus(board.statusText, Status::kWaiting);
    if (finder_.ZoomResetPending()) LowerStatus(board.statusText);
  }
  return true;
}

bool ScreenReader::CheckGameArea(Board& board) {
  if (!missingData_.empty()) {
    board.statusText = missingData_;
    board.areaLocated = false;
    return false;
  }
  finder_.SetAutomaticPlay(board.autoPlay != 0);
  // A palette display is refused before the search: the help button cannot be found in its
  // colours, and the user is told why rather than that the game area is being searched for.
  if (platform_.screen.BitsPerPixel() == kPaletteDisplayBits) {
    SetStatus(board.statusText, Status::k256Colours);
    board.areaLocated = false;
    return false;
  }
  const std::uint64_t lastCapture = capture_.Serial();
  if (!finder_.LocateGameArea()) {
    if (!finder_.GameWindow()) {
      // No window to search in: the same words as the window search.
      SetStatus(board.statusText, platform_.windows.IsWindow(board.lastGameWindow)
                                      ? Status::kWaiting
                                      : Status::kGameNotFound);
      board.areaLocated = false;
      return false;
    }
    SetStatus(board.statusText, Status::kSearchingGameArea);
    if (finder_.ZoomResetPending()) LowerStatus(board.statusText);
    return false;
  }
  // A new capture, and the anchor found in it: the screen tests start from it. (While the
  // user holds the button, the last capture and what the tests learnt from it stay.)
  if (capture_.Serial() != lastCapture) tests_.SetGame(finder_.GameWindow(), finder_.Anchor());
  // Every position is measured from the anchor, so the window it was found in is the one to
  // read and press in. The window search may have kept another one, taken on trust while the
  // game was away (a window that covered it, a second window of its class). (A window the
  // reading dropped stays dropped until the next window search.)
  if (board.gameWindow && board.gameWindow != finder_.GameWindow()) {
    board.gameWindow = finder_.GameWindow();
    board.lastGameWindow = board.gameWindow;
  }
  std::lock_guard lock(board.captureLock);
  const Rect outer = platform_.windows.WindowRect(board.gameWindow).value_or(Rect{});
  boardOrigin_ = BoardOriginOf(finder_.Anchor());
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
  boardReader_.Read(board, finder_.Anchor(), boardOrigin_, tests_.BonusColumnTest());
  return true;
}

// A screen other than the card table was clicked through: a new game follows.
void ScreenReader::ExpectNewGame(Board& board) {
  if (board.alwaysPlayAgain) board.gameOver = false;
  board.ResetGameState();
  board.boardShown = false;
  gameInProgress_ = true;
}

bool ScreenReader::ClassifyScreen(Board& board, const ScreenCapture& capture) {
  ScreenTests& tests = tests_;
  const ColourDepth depth = board.screenBits == kHighColourDisplayBits ? ColourDepth::kHighColour
                                                                       : ColourDepth::kTrueColour;
  const bool autoPlay = board.autoPlay != 0;
  const WindowId window = finder_.GameWindow();

  // The pop-ups, at fixed places of the capture.
  if (tests.StripedPopupTest(capture.image, depth)) {
    lastScreen_ = ScreenKind::kStripedPopup;
    SetStatus(board.statusText, Status::kShowingWindow);
    if (autoPlay) clicker_.ClickGamePoint(window, kStripedPopupTab);
    ExpectNewGame(board);
    return true;
  }
  if (tests.BluePopupTest(capture.image, depth)) {
    lastScreen_ = ScreenKind::kBluePopup;
    SetStatus(board.statusText, Status::kShowingWindow);
    if (autoPlay) clicker_.ClickGamePoint(window, kBluePopupOkButton);
    board.boardShown = false;
    if (board.alwaysPlayAgain) board.gameOver = false;
    gameInProgress_ = true;
    return true;
  }

  // Screens left by a click on their button.
  struct ButtonScreen {
    bool (ScreenTests::*test)(bool);
    Status status;
    ScreenKind kind;
  };
  const ButtonScreen buttonScreens[] = {
      {&ScreenTests::NewDealBarTest, Status::kStartingNewGame, ScreenKind::kNewDealBar},
      {&ScreenTests::NewGameTest, Status::kStartingNewGame, ScreenKind::kNewGame},
      {&ScreenTests::ReturnToGameTest, Status::kShowingSplash, ScreenKind::kReturnToGame},
      {&ScreenTests::ContinueTest, Status::kShowingSplash, ScreenKind::kContinue},
      {&ScreenTests::OkButtonTest, Status::kStartingNewGame, ScreenKind::kOkButton},
      {&ScreenTests::LevelUpTest, Status::kLevelUp, ScreenKind::kLevelUp},
  };
  for (const ButtonScreen& screen : buttonScreens) {
    if (screen.test == &ScreenTests::NewDealBarTest && !board.rankUpState.newDealArmed) continue;
    if (!(tests.*screen.test)(false)) continue;
    lastScreen_ = screen.kind;
    board.rankUpState.pressCount = 0;
    board.rankUpState.lastPressedColumn = -1;
    if (autoPlay) (tests.*screen.test)(true);
    SetStatus(board.statusText, screen.status);
    ExpectNewGame(board);
    return true;
  }

  // The score screen ends a game, counted once.
  if (tests.ScoreTest(false)) {
    lastScreen_ = ScreenKind::kScore;
    // A game still to be counted is judged only from the game's own pixels: while another
    // window lies over the loss marker the screen is left as it is (not counted, not clicked
    // away) and a later capture decides.
    if (gameInProgress_ && !tests.LossMarkerUncovered(platform_.windows)) {
      SetStatus(board.statusText, Status::kShowingScore);
      board.boardShown = false;
      return true;
    }
    board.rankUpState.pressCount = 0;
    board.rankUpState.lastPressedColumn = -1;
    if (gameInProgress_) {
      ++gamesPlayed_;
      gameInProgress_ = false;
      if (!tests.LossTest()) ++gamesWon_;
    }
    SetStatus(board.statusText, Status::kShowingScore);
    if (board.playFlag) board.gameOver = true;
    board.boardShown = false;
    if (autoPlay) tests.ScoreTest(true);
    if (board.alwaysPlayAgain) board.gameOver = false;
    return true;
  }

  // The card table.
  if (tests.PlayingTest()) {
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

  // Nothing known.
  lastScreen_ = ScreenKind::kUnknown;
  SetStatus(board.statusText, Status::kCannotFindNewDeal);
  ++board.readFailures;
  board.areaLocated = false;
  return false;
}

}  // namespace brovik
