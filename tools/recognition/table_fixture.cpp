/*
 * Builds deterministic random practice-table states from a seed and derives from a game state the
 * board the recognizer should read back. It can also render a state to a frame, passing it through
 * a simulated desktop when the display is shallower than 24 bits. Tests call RandomTableState,
 * then pass its game to ExpectedLayout and the whole state to CaptureTableFrame or a renderer.
 * Every random choice comes from one generator in a fixed order, so a seed always rebuilds the
 * same table.
 */
#include "tools/recognition/table_fixture.h"

#include <memory>

#include "platform/sim/sim_desktop.h"
#include "table/table_renderer.h"
#include "tools/recognition/picture_window.h"

namespace brovik {

namespace {

// splitmix64: every number of a state follows from its seed.
class StateRng {
 public:
  // The whole sequence follows from the seed, so a failing seed reproduces its exact table.
  explicit StateRng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // The bound must be positive, since zero would divide by zero; the result lies in [0, bound), so
  // Below(13) gives 0..12.
  int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }
  // True when a draw from 0..99 falls below percent, so Chance(8) holds about 8 times in 100.
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  std::uint64_t state_;
};

// Rank is drawn before suit, and reordering the draws changes every later card for a seed. Rank
// becomes 1..13, and the cast takes suits 0..3 as the four Suit values.
table::TableCard RandomCard(StateRng& rng, bool faceUp) {
  table::TableCard card;
  card.rank = 1 + rng.Below(13);
  card.suit = static_cast<table::Suit>(rng.Below(4));
  card.faceUp = faceUp;
  return card;
}

// kSuitNone is reached only for a value outside the four handled cases.
int EngineSuit(table::Suit suit) {
  switch (suit) {
    case table::Suit::kClubs:
      return kSuitClubs;
    case table::Suit::kDiamonds:
      return kSuitDiamonds;
    case table::Suit::kHearts:
      return kSuitHearts;
    case table::Suit::kSpades:
      return kSuitSpades;
  }
  return kSuitNone;
}

// A bonus card reads as a placeholder whatever its rank; otherwise the engine rank is the table
// rank plus one, so table rank 1 becomes 2.
Card EngineFace(const table::TableCard& card) {
  if (card.bonus) return PlaceholderCard();
  return FaceUpCard(card.rank + 1, EngineSuit(card.suit));
}

}  // namespace

table::TableState RandomTableState(std::uint64_t seed, table::Preset preset) {
  StateRng rng(seed);
  const bool rainy = preset == table::Preset::kRainy;
  table::TableState state;
  state.options.preset = preset;
  state.screen = table::Screen::kPlaying;
  state.pointer = table::Point{-1, -1};
  table::GameState& game = state.game;
  game.preset = preset;
  // Rainy tables grant 0..kBonusCount bonuses; classic grants none.
  game.bonusesGranted = rainy ? rng.Below(table::kBonusCount + 1) : 0;
  game.moves = 1 + rng.Below(50);  // keeps the new-deal bar away

  for (int c = 0; c < table::kPileCount; ++c) {
    auto& column = game.columns[static_cast<std::size_t>(c)];
    if (c == table::kFreeColumn) {
      // A closed free column stays empty and takes no draws, so later columns keep the same
      // sequence.
      if (!game.FreeColumnOpen()) continue;
      // The free column gets 0..8 face-up cards, none of them bonus cards.
      const int n = rng.Below(9);
      for (int i = 0; i < n; ++i) column.push_back(RandomCard(rng, true));
      continue;
    }
    if (rng.Chance(8)) continue;  // an empty column
    // Non-free columns get 0..6 face-down cards under 0..8 face-up cards, or 10..35 face-up cards
    // one time in five.
    const int faceDown = rng.Below(7);
    // Mostly short runs of face-up cards, sometimes long ones that the table compresses.
    int faceUp = rng.Chance(20) ? 10 + rng.Below(26) : rng.Below(9);
    // A column that passed the 8% empty check always has at least one card.
    if (faceDown == 0 && faceUp == 0) faceUp = 1;
    for (int i = 0; i < faceDown; ++i) column.push_back(RandomCard(rng, false));
    for (int i = 0; i < faceUp; ++i) {
      table::TableCard card = RandomCard(rng, true);
      // The && stops classic tables from drawing here, so classic and rainy states from one seed
      // diverge after the first face-up card.
      card.bonus = rainy && rng.Chance(3);
      column.push_back(card);
    }
  }

  for (auto& slot : game.slots) {
    // Kind 0 is empty, 1 open, 2 closed, and 3 (rainy only) a bonus slot that is open half the
    // time.
    const int kind = rng.Below(rainy ? 4 : 3);
    if (kind == 0) continue;  // empty
    for (int k = 0; k < table::kCardsPerDeal; ++k) slot.cards.push_back(RandomCard(rng, false));
    slot.open = kind == 1 || (kind == 3 && rng.Chance(50));
    slot.bonus = kind == 3;
  }

  for (int i = 0; i < table::kCellCount; ++i) {
    // The short circuit means a closed cell takes no draw; an open cell is filled 60% of the time.
    if (game.CellOpen(i) && rng.Chance(60))
      game.cells[static_cast<std::size_t>(i)] = RandomCard(rng, true);
  }
  return state;
}

// The count of columns read depends on whether the free column is open. In each column only the
// topmost face-down card is a ClosedCard, and any below it are FaceDownCard.
BoardLayout ExpectedLayout(const table::GameState& game) {
  BoardLayout layout;
  layout.columnCount = game.FreeColumnOpen() ? kColumnSlots : kTableauColumns;
  for (int c = 0; c < layout.columnCount; ++c) {
    const auto& cards = game.columns[static_cast<std::size_t>(c)];
    CardSet& out = layout.columns[static_cast<std::size_t>(c)];
    for (std::size_t i = 0; i < cards.size(); ++i) {
      const bool top = i + 1 == cards.size();
      if (cards[i].faceUp)
        out.Add(EngineFace(cards[i]));
      else
        out.Add(top ? ClosedCard() : FaceDownCard());
    }
  }
  for (int s = 0; s < kStockSlotCount; ++s) {
    const table::StockSlot& slot = game.slots[static_cast<std::size_t>(s)];
    Card& out = layout.stockSlots[static_cast<std::size_t>(s)];
    // The order matters: a bonus slot reads as a placeholder even when open, and only an open
    // plain slot shows its front card.
    if (slot.Empty())
      out = FaceDownCard();
    else if (slot.bonus)
      out = PlaceholderCard();
    else if (!slot.open)
      out = ClosedCard();
    else
      out = EngineFace(slot.cards.front());
  }
  for (int i = 0; i < kCellCount; ++i) {
    const auto& cell = game.cells[static_cast<std::size_t>(i)];
    Card& out = layout.cells[static_cast<std::size_t>(i)];
    // Classic cells and closed rainy cells read as FaceDownCard; an open empty rainy cell reads as
    // a placeholder.
    if (game.preset != table::Preset::kRainy || !game.CellOpen(i))
      out = FaceDownCard();
    else
      out = cell ? EngineFace(*cell) : PlaceholderCard();
  }
  return layout;
}

// Deep displays get the rendered frame directly. Shallower ones put it in a window filling a
// desktop of the frame's size and capture that window, which returns an empty Image if the capture
// fails.
Image CaptureTableFrame(const table::TableState& state, int bitsPerPixel) {
  Image frame = table::RenderTable(state);
  // A display of 24 bits or more shows the frame as it is; a shallower one quantises it.
  if (bitsPerPixel >= 24) return frame;
  sim::SimOptions options;
  options.width = frame.Width();
  options.height = frame.Height();
  options.bitsPerPixel = bitsPerPixel;
  sim::SimDesktop desk(options);
  sim::WindowSpec spec;
  spec.className = "PracticeTable";
  spec.title = "Practice table";
  spec.rect = Rect{0, 0, frame.Width(), frame.Height()};
  // The frame is moved into the window here, so its size had to be read into the options and the
  // rect before this line.
  desk.CreateWindow(spec, std::make_shared<PictureWindow>(std::move(frame)));
  return desk.GetPlatform().screen.Capture(spec.rect).value_or(Image());
}

}  // namespace brovik
