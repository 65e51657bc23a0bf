/*
 * Reads the card table from the window capture into the Board. Read resets the card count, walks
 * each column top-down with ReadColumn, then reads the stock slots and the free cells. Each card
 * found adds to board.cardsRead, and that total decides whether the area counts as located. Card
 * backs, faces and pale cells are told apart by colour counts on the capture. Ranks, suits and
 * strip heights come from CardReaders. A card whose rank is hidden under the next card is taken
 * from the expected board.
 */
#include "recognition/board_reader.h"

#include "recognition/board_geometry.h"
#include "recognition/status_text.h"

namespace brovik {

namespace {

// The steps between face-down cards stacked in a column: the first, then short and long in
// turn.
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
// The probe around the sample point is 7 by 3, so 21 pixels, and at least 14 of them (two thirds)
// must be face white for a card to be there.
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

}  // namespace

// Rebuilds column i from scratch by stepping down from the origin at the column's sample x. The
// tests run in a fixed order: a face-down back, then a closed back, then a card face. Each card
// found moves y by its own step, and the walk stops at the first y with no face.
void BoardReader::ReadColumn(Board& board, int i, Point origin) const {
  CardSet& pile = board.columns[static_cast<std::size_t>(i)];
  const CardSet& expected = board.expectedBoard[static_cast<std::size_t>(i)];
  pile = CardSet();
  const int x = ColumnSampleX(origin.x, i);
  const int firstY = origin.y;
  int y = firstY;
  int faceUpRead = 0;
  // Tracks the short and long alternation of the face-down steps.
  bool shortStepNext = true;

  // faceUpRead also counts closed cards, so a blue back seen below a closed or face-up card is not
  // taken as face-down and falls through to the other tests.
  for (;;) {
    // A face-down card, only above every face-up card.
    if (faceUpRead == 0 &&
        capture_.CountColour(kBlueBack, InclusiveRect(x - 3, y - 1, x + 3, y + 1),
                             kBlueBackTolerance) > 0) {
      Card card;
      card.SetRank(kRankFaceDown);
      card.x = x;
      card.y = y;
      pile.Add(card);
      ++board.cardsRead;
      int step = kFirstFaceDownStep;
      // The first card always steps 6 and restarts the alternation: face-down cards then sit at y,
      // y+6, y+11, y+17, y+22 from the origin.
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
    // Closed backs are sought in rows y+5 to y+7, and either colour needs 3 matching pixels out of
    // the 21.
    if (capture_.CountColour(kMagentaBack, closedArea, kClosedBackTolerance) >=
            kClosedBackMinPixels ||
        capture_.CountColour(kPinkBack, closedArea, kClosedBackTolerance) >= kClosedBackMinPixels) {
      Card card;
      card.SetRank(kRankClosed);
      card.x = x;
      card.y = y + 2;
      pile.Add(card);
      // The strip is measured in a 13 by 33 area that starts one row above y. A height of 0 (edge
      // or next face not found) falls back to the 23-row default step.
      const int h = readers_.StripHeight(InclusiveRect(x - 4, y - 1, x + 8, y + 31));
      y += h != 0 ? h : kDefaultCardStep;
      ++board.cardsRead;
      // Counted as face-up so that no face-down card is accepted below it.
      ++faceUpRead;
      continue;
    }

    // The end of the column: no card face here.
    if (capture_.CountColour(kWhite, InclusiveRect(x - 3, y - 1, x + 3, y + 1),
                             kColumnWhiteTolerance) < kColumnWhiteMinPixels)
      break;

    // A face-up card.
    const int h = readers_.StripHeight(InclusiveRect(x - 4, y - 1, x + 8, y + 31));
    Card card;
    // With rankUp set no glyph is read, so the card keeps what a default Card holds, except for
    // what the steps below set.
    if (!board.rankUp) {
      const RankReading rank = readers_.ReadColumnRank(ColumnRankRect(x, y));
      card.SetRank(rank.rank);
      if (rank.rank != kRankPlaceholder) {
        card.suit = readers_.ReadColumnSuit(ColumnSuitRect(x, y), rank.red);
        card.colour = InkColour(rank.red);
      }
      board.rankUpState.newDealArmed = false;
    }
    // n is the index the new card takes in the pile, and so also the index of its counterpart in
    // the expected column.
    const int n = pile.GetCount();
    const bool expectedHasCard = board.expectedValid && expected.GetCount() > n;
    // Only a measured strip that is positive but shorter than 14 rows counts as too short. With h
    // == 0 the read card is kept.
    if (h > 0 && h < kMinReadableStrip && expectedHasCard) {
      card.colour = expected[n].colour;
      card.rank = expected[n].rank;
      card.suit = expected[n].suit;
    }
    // When no suit was read, the expected card supplies it if it agrees on colour and rank.
    // Otherwise the suit is a guess by colour: clubs for black, diamonds for any other colour.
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
    // The strip starts at y-1, so the first light row of the next face is y-1+h. Sampling at y+h
    // therefore lands one row into that face.
    y += h != 0 ? h : kDefaultCardStep;
  }
}

// Every slot is reset to face-down before reading. A slot with no rank read is counted only when a
// purple back makes it closed; every other slot is counted.
void BoardReader::ReadStockSlots(Board& board, Point anchor) const {
  for (Card& slot : board.stockSlots) {
    slot = Card();
    slot.SetRank(kRankFaceDown);
  }
  for (int s = 0; s < kStockSlotCount; ++s) {
    Card& slot = board.stockSlots[static_cast<std::size_t>(s)];
    const SlotGeometry& rects = kSlotGeometry[static_cast<std::size_t>(s)];
    const Rect rankRect = rects.rank.Offset(anchor);
    const RankReading rank = readers_.ReadSlotRank(rankRect);
    slot.SetRank(rank.rank);
    // A placeholder gets no suit read, yet the fallback below still gives it clubs or diamonds by
    // its colour.
    if (rank.rank == kRankPlaceholder) {
      slot.suit = kSuitNone;
    } else {
      slot.suit = readers_.ReadSlotSuit(rects.suit.Offset(anchor), rank.red);
      slot.colour = InkColour(rank.red);
    }
    if (slot.suit == kSuitNone)
      slot.suit = slot.colour == kBlackCardColour ? kSuitClubs : kSuitDiamonds;
    if (slot.rank == kRankFaceDown) {
      if (capture_.CountColour(kPurpleBack, rankRect, kPurpleBackTolerance) >=
          kPurpleBackMinPixels) {
        slot.rank = kRankClosed;  // keeps its colour
        ++board.cardsRead;
      }
    } else {
      ++board.cardsRead;
    }
  }
}

// Each cell starts face-down at its recognised position. A pale patch, tested only while rankUp is
// clear, turns it into a placeholder. Only a white face lets its rank be read and counted.
void BoardReader::ReadCells(Board& board, Point anchor) const {
  for (int c = 0; c < kCellCount; ++c) {
    const CellGeometry& rects = kCellGeometry[static_cast<std::size_t>(c)];
    Card& cell = board.cells[static_cast<std::size_t>(c)];
    cell = Card();
    cell.SetRank(kRankFaceDown);
    const Point position = anchor + rects.position;
    cell.x = position.x;
    cell.y = position.y;
    const auto pale = [&](const Rect& rect) {
      return capture_.CountColour(kPaleCell, rect.Offset(anchor), kPaleCellTolerance) >=
             kPaleCellMinPixels;
    };
    if (!board.rankUp && (pale(rects.pale) || pale(rects.paleBelowBar)))
      cell.SetRank(kRankPlaceholder);
    // Fewer than 5 near-white pixels means no card face. The cell then keeps its face-down or
    // placeholder rank and adds nothing to cardsRead.
    if (capture_.CountColour(kWhite, rects.white.Offset(anchor), kCellWhiteTolerance) <
        kCellWhiteMinPixels)
      continue;
    const RankReading rank = readers_.ReadCellRank(rects.rank.Offset(anchor));
    cell.SetRank(rank.rank);
    // A placeholder read here is counted; a face-down reading (no glyph and no face mark) is not.
    if (rank.rank != kRankFaceDown) ++board.cardsRead;
    if (rank.rank == kRankPlaceholder) {
      cell.suit = kSuitNone;
    } else {
      cell.suit = readers_.ReadCellSuit(rects.suit.Offset(anchor), rank.red);
      cell.colour = InkColour(rank.red);
    }
  }
}

void BoardReader::Read(Board& board, Point anchor, Point origin, bool freeColumnShown) const {
  // The free column's marker decides how many columns there are.
  if (freeColumnShown) {
    board.columnCount = kColumnSlots;
  } else {
    board.columnCount = kTableauColumns;
    // Without the marker the free column's pile is emptied, so no cards from an earlier read
    // remain in it.
    board.columns[kFreeColumn] = CardSet();
  }
  board.cardsRead = 0;
  // The column count for useFreeColumn is applied only after reading. When the marker is hidden,
  // the free column is therefore not read in this pass.
  for (int i = 0; i < board.columnCount; ++i) ReadColumn(board, i, origin);
  ReadStockSlots(board, anchor);
  ReadCells(board, anchor);
  // Returns before readFailures is reset, so a read that finds nothing leaves that count
  // unchanged.
  if (board.cardsRead == 0) {
    SetStatus(board.statusText, Status::kNoMovesLeft);
    board.areaLocated = false;
    return;
  }
  // With the free column in use the board has it, seen or not.
  if (board.useFreeColumn) board.columnCount = kColumnSlots;
  board.readFailures = 0;
  board.areaLocated = true;
}

}  // namespace brovik
