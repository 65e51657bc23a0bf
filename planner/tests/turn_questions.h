#pragma once
// Every question a turn may ask the planner about one board, at the deepest search limits a
// turn uses, and a one-line text of the answers. The planner benchmark times these questions;
// the decision guard compares their answers with answers recorded earlier, so that a change
// made for speed is seen to leave every decision as it was.

#include <optional>
#include <string>
#include <vector>

#include "model/board.h"
#include "planner/search.h"

namespace brovik {

// The deepest improving search a turn makes (sequences of up to five moves) ...
inline constexpr int kDeepestImproveSearch = 4;
// ... and the deepest uncovering and suit-completing searches (up to four moves).
inline constexpr int kDeepestSequenceSearch = 3;

struct TurnAnswers {
  std::optional<MoveData> join;
  // One entry per depth limit 0, 1, ...: empty when the search found nothing.
  std::vector<std::vector<MoveData>> improve;
  std::vector<std::vector<MoveData>> uncover;
  std::vector<std::vector<MoveData>> suit;
  std::vector<MoveData> emptyColumnPlan;
};

// Asks, of the board as it is (its history included): the immediate join, the improving search
// at every depth limit up to the deepest, the sequence search in uncover and in suit mode (empty
// columns allowed as targets, the free column too) at every depth limit up to the deepest, and
// the empty-column plan over all eleven columns. Leaves board.emptyTargets set and
// board.uncoverOnly clear.
TurnAnswers AskTurnQuestions(Board& board, SearchStats* stats = nullptr);

// The answers as one line of text: every step's piles, index and measures, per question.
std::string AnswersText(const TurnAnswers& answers);

}  // namespace brovik
