/*
 * Runs the practice table around a TableGame: presses, releases and keys move state_.screen among
 * the splash, help, pause, prompt, OK, score and level-up screens, and on the playing screen reach
 * the game through PressPlaying and drags. Each change to the game is followed by Sync. Advance
 * drives two clocks: a non-negative scoreInMs_ delays the score screen after a win and blocks
 * presses and keys meanwhile, and popupInMs_ raises pop-ups from a generator apart from the deals.
 * The free functions map window points to cards and drop targets through the layout.
 */
#include "table/table.h"

#include <algorithm>

namespace brovik::table {

namespace {

// Counts the face-down cards at the start of a column, stopping at the first face-up one, which is
// the split ColumnCardYs takes.
int FaceDownCount(const std::vector<TableCard>& cards) {
  int n = 0;
  while (n < static_cast<int>(cards.size()) && !cards[static_cast<std::size_t>(n)].faceUp) ++n;
  return n;
}

// Piles from kColumnCount up are shown, hit and dropped on only while FreeColumnOpen holds.
bool ColumnShown(const GameState& game, int column) {
  return column < kColumnCount || game.FreeColumnOpen();
}

// The pop-up schedule draws from its own generator so that switching it on changes no deal.
constexpr std::uint64_t kPopupSeedSalt = 0x5EED0F0F0B0B1E5ULL;

}  // namespace

bool TableState::NewDealBarShown() const {
  return screen == Screen::kPlaying && game.opens >= kNewDealBarOpens && game.moves == 0;
}

Point ColumnCardRef(const GameState& game, int column, int index) {
  const auto& cards = game.columns[static_cast<std::size_t>(column)];
  const std::vector<int> ys =
      layout::ColumnCardYs(FaceDownCount(cards), static_cast<int>(cards.size()));
  // An index outside the column, including any index into an empty column, falls back to the first
  // card's row.
  const int y = index >= 0 && index < static_cast<int>(ys.size())
                    ? ys[static_cast<std::size_t>(index)]
                    : layout::kBoardOrigin.y;
  return Point{layout::ColumnX(column), y};
}

std::optional<CardHit> CardAt(const GameState& game, Point p) {
  for (int cell = 0; cell < kCellCount; ++cell) {
    // Occupied cells are tested first and reported as pile -1 for cell 0 and -2 for cell 1, always
    // with index 0.
    if (game.cells[cell] && layout::CellRect(cell).Contains(p)) return CardHit{-cell - 1, 0};
  }
  for (int c = 0; c < kPileCount; ++c) {
    if (!ColumnShown(game, c)) continue;
    const auto& cards = game.columns[c];
    const std::vector<int> ys =
        layout::ColumnCardYs(FaceDownCount(cards), static_cast<int>(cards.size()));
    // Walks from the last card back, so where outlines overlap the higher index wins: a point 10
    // rows below a card's reference y, with a 23-row step, hits that card rather than the one
    // before.
    for (int i = static_cast<int>(cards.size()) - 1; i >= 0; --i) {
      if (layout::CardRect(Point{layout::ColumnX(c), ys[static_cast<std::size_t>(i)]}).Contains(p))
        return CardHit{c, i};
    }
  }
  return std::nullopt;
}

std::optional<int> DropPileAt(const GameState& game, Point p) {
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (game.CellOpen(cell) && layout::CellRect(cell).Contains(p)) return -cell - 1;
  }
  // Points above row 0, on or below the toolbar, or on a stock slot drop nowhere.
  if (p.y < 0 || p.y >= layout::kToolbar.top) return std::nullopt;
  for (int s = 0; s < kSlotCount; ++s) {
    if (layout::SlotRect(s).Contains(p)) return std::nullopt;
  }
  constexpr int kDropMargin = 3;  // half the gap between two columns
  for (int c = 0; c < kPileCount; ++c) {
    if (!ColumnShown(game, c)) continue;
    const int x = layout::ColumnX(c);
    // Only x decides the column, at any height above the toolbar: column 0, with ColumnX 67, takes
    // x 15 to 85 and column 1 takes 87 to 157.
    if (p.x >= x + layout::kCardLeft - kDropMargin && p.x <= x + layout::kCardRight + kDropMargin)
      return c;
  }
  return std::nullopt;
}

// The first deal uses game number 1; the pop-up generator is seeded from the table seed mixed with
// a fixed salt.
Table::Table(TableOptions options) : popupRng_(options.seed ^ kPopupSeedSalt) {
  state_.options = options;
  game_ = TableGame::Deal(GameSeed(options.seed, 1), options.preset, options.suits);
  state_.screen = options.splash ? Screen::kSplash : Screen::kPlaying;
  Sync();
  ArmPopup();
}

// Takes the given state as is, without dealing; the pop-up generator restarts from the seed.
Table::Table(TableState state)
    : state_(std::move(state)),
      game_(state_.game),
      popupRng_(state_.options.seed ^ kPopupSeedSalt) {
  ArmPopup();
}

void Table::ArmPopup() {
  popupInMs_ = popupRng_.Between(kPopupMinDelayMs, kPopupMaxDelayMs);
}

void Table::ShowPopup(Popup popup) {
  state_.popup = popup;
  state_.drag.reset();
}

void Table::MouseMove(Point p) {
  state_.pointer = p;
}

void Table::MouseLeave() {
  if (!state_.drag) state_.pointer = kNoPointer;
}

void Table::MousePress(Point p) {
  state_.pointer = p;
  // While the score delay runs every press is ignored, whatever screen is in view.
  if (scoreInMs_ >= 0) return;  // the last suit is leaving; the score screen follows
  switch (state_.screen) {
    case Screen::kSplash:
      // On the splash a press on the help plate opens help; any other point starts play.
      state_.screen =
          layout::HelpPlate(layout::kSplashAnchor).Contains(p) ? Screen::kHelp : Screen::kPlaying;
      break;
    case Screen::kPlaying:
      if (state_.popup == Popup::kA) {
        if (layout::kPopupAClose.Contains(p) || layout::kPopupACloseCaption.Contains(p))
          state_.popup = Popup::kNone;
      } else if (state_.popup == Popup::kB) {
        if (layout::kPopupBOk.Contains(p)) state_.popup = Popup::kNone;
      } else {
        PressPlaying(p);
      }
      break;
    case Screen::kHelp:
      if (layout::kPageButton.Contains(p) || layout::HelpPlate(layout::kAnchor).Contains(p))
        state_.screen = Screen::kPlaying;
      break;
    case Screen::kPause:
      if (layout::kPageButton.Contains(p)) state_.screen = Screen::kPlaying;
      break;
    case Screen::kNewGamePrompt:
      if (layout::kPromptYes.Contains(p)) {
        EndGame(false);
      } else if (layout::kPromptNo.Contains(p)) {
        state_.screen = Screen::kPlaying;
      }
      break;
    case Screen::kOkMessage:
      if (layout::kOkButton.Contains(p)) state_.screen = Screen::kPlaying;
      break;
    case Screen::kScore:
      AfterScore();
      break;
    case Screen::kLevelUp:
      StartNextGame();
      break;
  }
}

void Table::PressPlaying(Point p) {
  // Toolbar and help targets are tested before the board, so a press on them never reaches a slot
  // or card.
  if (layout::HelpPlate(layout::kAnchor).Contains(p)) {
    state_.screen = Screen::kHelp;
    return;
  }
  if (layout::kNewGameButton.Contains(p)) {
    state_.screen = Screen::kNewGamePrompt;
    return;
  }
  if (layout::kPauseButton.Contains(p)) {
    state_.screen = Screen::kPause;
    return;
  }
  if (layout::kUndoButton.Contains(p)) {
    game_.Undo();
    Sync();
    return;
  }
  if (state_.NewDealBarShown() && layout::kNewDealBar.Contains(p)) {
    // Fast rank-up: the deal is given up without a score screen.
    ++state_.gamesPlayed;
    state_.lastGameWon = false;
    AfterScore();
    return;
  }
  for (int s = 0; s < kSlotCount; ++s) {
    if (!layout::SlotRect(s).Contains(p)) continue;
    // Sync runs even when the press is refused; the OK message then stays until its button, Enter
    // or Escape.
    if (game_.PressSlot(s) == SlotPress::kRefusedEmptyColumn) state_.screen = Screen::kOkMessage;
    Sync();
    if (game_.State().Won()) scoreInMs_ = kScoreDelayMs;  // a deal can complete the last suit
    return;
  }
  const auto hit = CardAt(game_.State(), p);
  if (!hit) return;
  // On a column's top card, a face-down card is turned over and a bonus card is pressed, instead
  // of starting a drag.
  if (hit->pile >= 0) {
    const auto& cards = game_.State().columns[hit->pile];
    const bool top = hit->index + 1 == static_cast<int>(cards.size());
    if (top && !cards.back().faceUp) {
      game_.OpenTop(hit->pile);
      Sync();
      return;
    }
    if (top && cards.back().bonus) {
      game_.PressBonus(hit->pile);
      Sync();
      return;
    }
  }
  if (game_.CanLift(hit->pile, hit->index)) {
    // The grab offset is kept from the outline's top-left corner of the card taken.
    const Rect card = hit->pile < 0
                          ? layout::CellRect(CellIndex(hit->pile))
                          : layout::CardRect(ColumnCardRef(game_.State(), hit->pile, hit->index));
    state_.drag = Drag{hit->pile, hit->index, Point{p.x - card.left, p.y - card.top}};
  }
}

void Table::MouseRelease(Point p) {
  state_.pointer = p;
  // The drag is cleared before anything else, so a release always ends it, even when the screen
  // has changed or no move follows.
  if (!state_.drag) return;
  const Drag drag = *state_.drag;
  state_.drag.reset();
  if (state_.screen != Screen::kPlaying) return;
  const auto target = DropPileAt(game_.State(), p);
  // A drop on the source pile or off every pile does nothing; otherwise game_.Move is left to
  // accept or refuse it.
  if (target && *target != drag.pile) game_.Move(drag.pile, drag.index, *target);
  Sync();
  if (game_.State().Won()) scoreInMs_ = kScoreDelayMs;
}

void Table::KeyPress(Key key) {
  if (scoreInMs_ >= 0) return;
  const Screen s = state_.screen;
  switch (key) {
    case Key::kEnter:
      // On the new-game prompt the safe answer, NO, is the default: a game is abandoned only
      // by pressing YES.
      if (s == Screen::kSplash || s == Screen::kHelp || s == Screen::kPause ||
          s == Screen::kOkMessage || s == Screen::kNewGamePrompt)
        state_.screen = Screen::kPlaying;
      else if (s == Screen::kScore)
        AfterScore();
      else if (s == Screen::kLevelUp)
        StartNextGame();
      break;
    case Key::kEscape:
      if (s == Screen::kHelp || s == Screen::kPause || s == Screen::kNewGamePrompt ||
          s == Screen::kOkMessage)
        state_.screen = Screen::kPlaying;
      else if (s == Screen::kPlaying && state_.popup != Popup::kNone)
        state_.popup = Popup::kNone;
      else if (s == Screen::kPlaying)
        state_.screen = Screen::kPause;
      break;
    case Key::kUndo:
      if (s == Screen::kPlaying && state_.popup == Popup::kNone) {
        state_.drag.reset();
        game_.Undo();
        Sync();
      }
      break;
    case Key::kNewGame:
      if (s == Screen::kPlaying) state_.screen = Screen::kNewGamePrompt;
      break;
    case Key::kPause:
      if (s == Screen::kPlaying) state_.screen = Screen::kPause;
      break;
    case Key::kHelp:
      if (s == Screen::kPlaying || s == Screen::kSplash) state_.screen = Screen::kHelp;
      break;
  }
  // Any key that leaves the playing screen drops a drag in progress.
  if (state_.screen != Screen::kPlaying) state_.drag.reset();
}

void Table::Advance(int ms) {
  if (ms <= 0) return;
  if (scoreInMs_ >= 0) {
    scoreInMs_ -= ms;
    // When the delay reaches zero or below, it is reset to -1 and the game ends as won, which
    // shows the score screen.
    if (scoreInMs_ <= 0) {
      scoreInMs_ = -1;
      EndGame(true);
    }
    return;
  }
  // The pop-up clock runs only with pop-ups enabled, on the playing screen, with no pop-up up and
  // no card dragged.
  if (!state_.options.popups || state_.screen != Screen::kPlaying || state_.popup != Popup::kNone ||
      state_.drag)
    return;
  popupInMs_ -= ms;
  if (popupInMs_ <= 0) {
    // One draw picks the kind, then a new delay is armed at once; it counts down only after the
    // pop-up is closed.
    state_.popup = popupRng_.Below(2) == 0 ? Popup::kA : Popup::kB;
    ArmPopup();
  }
}

// Used both for a won deal and for YES on the new-game prompt, which counts as a lost game.
void Table::EndGame(bool won) {
  ++state_.gamesPlayed;
  if (won) ++state_.gamesWon;
  state_.lastGameWon = won;
  state_.screen = Screen::kScore;
  state_.popup = Popup::kNone;
  state_.drag.reset();
}

void Table::AfterScore() {
  // Every kGamesPerLevel-th game played raises the level and shows the level-up screen, from which
  // the next press or Enter deals.
  if (state_.gamesPlayed > 0 && state_.gamesPlayed % kGamesPerLevel == 0 &&
      state_.screen != Screen::kLevelUp) {
    ++state_.level;
    state_.screen = Screen::kLevelUp;
    return;
  }
  StartNextGame();
}

void Table::StartNextGame() {
  ++state_.gameNumber;
  // Each seed comes from the table seed and the raised game number, so one table seed fixes the
  // whole sequence of deals.
  game_ = TableGame::Deal(GameSeed(state_.options.seed, state_.gameNumber), state_.options.preset,
                          state_.options.suits);
  state_.screen = Screen::kPlaying;
  state_.popup = Popup::kNone;
  state_.drag.reset();
  Sync();
}

}  // namespace brovik::table
