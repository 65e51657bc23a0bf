#pragma once
// The planner's judgements: the fixed ranking of candidate steps, the comparison of run-length
// profiles, the immediate same-suit join and the free-cell rule.

#include <optional>
#include <span>
#include <vector>

#include "model/board.h"
#include "planner/moves.h"

namespace brovik {

// The length of a full suit's run, King to Ace.
inline constexpr int kFullSuitRun = 13;

// Orders two steps that compare equal on uncovers and sameSuit: >0 when c is better than b,
// <0 when worse, 0 when they tie on every criterion. Works on MoveData and on the search's
// lighter step records alike.
template <class Step>
int CompareTiedSteps(const Step& c, const Step& b) {
  auto more = [](auto x, auto y) { return x > y ? 1 : x < y ? -1 : 0; };
  auto less = [](auto x, auto y) { return x < y ? 1 : x > y ? -1 : 0; };
  int r = 0;
  if (b.uncovers == 0) {
    if ((r = more(c.targetRunAfter, b.targetRunAfter))) return r;
    if ((r = more(c.sourceRunAfter, b.sourceRunAfter))) return r;
    if ((r = less(c.minBlocks, b.minBlocks))) return r;
    return more(c.movedCard.rank, b.movedCard.rank);
  }
  if ((r = less(c.minBlocks, b.minBlocks))) return r;
  if ((r = more(c.movedCard.rank, b.movedCard.rank))) return r;
  if ((r = more(c.targetRunAfter, b.targetRunAfter))) return r;
  if ((r = more(c.sourceRunAfter, b.sourceRunAfter))) return r;
  if ((r = less(c.targetRunBefore, b.targetRunBefore))) return r;
  if ((r = less(c.sourceHidden, b.sourceHidden))) return r;
  return less(c.targetHidden, b.targetHidden);
}

// True when candidate c should replace the provisional best b.
template <class Step>
bool Outranks(const Step& c, const Step& b) {
  if (c.uncovers != b.uncovers) return c.uncovers > b.uncovers;
  if (c.sameSuit != b.sameSuit) return c.sameSuit > b.sameSuit;
  return CompareTiedSteps(c, b) > 0;
}

template <class Step>
bool IsRealStep(const Step& s) {
  return !(s.fromPile == 0 && s.fromIndex == 0 && s.toPile == 0);
}

// Picks the best real step of the list by the fixed ranking; false when there is none.
template <class Step>
bool ChooseBestOf(std::span<const Step> list, int& index) {
  int best = -1;
  for (int k = 0; k < static_cast<int>(list.size()); ++k) {
    const Step& c = list[static_cast<std::size_t>(k)];
    if (!IsRealStep(c)) continue;
    if (best < 0) {
      best = k;
      if (c.targetRunAfter > kFullSuitRun - 1 || list.size() < 2) break;
      continue;
    }
    if (c.targetRunAfter == kFullSuitRun) {
      best = k;
      break;
    }
    if (Outranks(c, list[static_cast<std::size_t>(best)])) best = k;
  }
  if (best < 0) return false;
  index = best;
  return true;
}

inline bool ChooseBest(const std::vector<MoveData>& list, int& index) {
  return ChooseBestOf(std::span<const MoveData>(list), index);
}

// True when profile r is better than the reference p: longer at the first difference, or the
// same leading runs with fewer runs in all. `tie` is the result when r matches all of p.
bool RunsBetter(std::span<const int> p, std::span<const int> r, bool tie);

// The best move that joins a run onto a card of its own suit and improves the board, or none.
std::optional<MoveData> TryImmediateJoin(const Board& board);

// A move of a column's top card into an open free cell (fromPile, fromIndex, toPile), or none.
std::optional<MoveData> UseFreeCell(const Board& board);

}  // namespace brovik
