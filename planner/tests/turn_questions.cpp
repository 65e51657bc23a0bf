/*
 * Runs every planner question a turn may ask of one board, then writes the answers as one line of
 * text. AskTurnQuestions fills a TurnAnswers with the immediate join, one improving search per
 * depth limit, and one sequence search per depth limit in uncover mode and then suit mode, and
 * ends with the empty-column plan. AnswersText writes them in that same order.
 */
#include "planner/tests/turn_questions.h"

#include <sstream>

#include "planner/choice.h"
#include "planner/empty_columns.h"

namespace brovik {

TurnAnswers AskTurnQuestions(Board& board, SearchStats* stats) {
  TurnAnswers answers;
  // Measured once before any search, so every depth limit judges its gains against the same
  // starting runs and empty count.
  const RunProfile runs = RunLengths(board.columns);
  const int empty = board.EmptyColumnCount(board.columns);
  answers.join = TryImmediateJoin(board);
  for (int d = 0; d <= kDeepestImproveSearch; ++d) {
    // An entry is added even when nothing is found, so improve[d] is always the answer for depth
    // limit d.
    std::vector<MoveData>& steps = answers.improve.emplace_back();
    SearchImprove(board, board.columns, board.cells, steps, 0, d, runs, empty, stats);
  }
  board.emptyTargets = true;
  for (const bool uncover : {true, false}) {
    board.uncoverOnly = uncover;
    auto& found = uncover ? answers.uncover : answers.suit;
    for (int d = 0; d <= kDeepestSequenceSearch; ++d) {
      std::vector<MoveData>& steps = found.emplace_back();
      SearchSequence(board, board.columns, board.cells, steps, 0, d, runs, true, stats);
    }
  }
  // Suit mode ran last with uncoverOnly false, so this leaves it clear for the plan and the
  // caller; emptyTargets stays set.
  board.uncoverOnly = false;
  PlanEmptyColumns(board, kColumnSlots, true, answers.emptyColumnPlan);
  return answers;
}

namespace {

void WriteSteps(std::ostream& out, const std::vector<MoveData>& steps) {
  if (steps.empty()) {
    out << '-';
    return;
  }
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const MoveData& m = steps[k];
    if (k > 0) out << ',';
    // A deal step is written as just "deal", with none of a move's measures.
    if (m.isDeal) {
      out << "deal";
      continue;
    }
    out << m.fromPile << '.' << m.fromIndex << '>' << m.toPile << '.' << m.toIndex << '['
        << m.targetRunAfter << ' ' << m.sourceRunAfter << ' ' << m.targetRunBefore << ' '
        << m.sourceHidden << ' ' << m.targetHidden << ' ' << m.uncovers << ' ' << m.sameSuit << ' '
        << m.movedCard.rank << ' ' << m.movedCard.suit << ' ' << m.minBlocks << ' ' << m.emptyAfter
        << ']';
  }
}

void WriteSearches(std::ostream& out, char name, const std::vector<std::vector<MoveData>>& all) {
  for (std::size_t d = 0; d < all.size(); ++d) {
    // For example, name 'I' at depth 2 writes " I2=" before that depth's steps.
    out << ' ' << name << d << '=';
    WriteSteps(out, all[d]);
  }
}

}  // namespace

std::string AnswersText(const TurnAnswers& answers) {
  std::ostringstream out;
  out << "J=";
  if (answers.join)
    WriteSteps(out, {*answers.join});
  else
    out << '-';
  WriteSearches(out, 'I', answers.improve);
  WriteSearches(out, 'U', answers.uncover);
  WriteSearches(out, 'S', answers.suit);
  out << " P=";
  WriteSteps(out, answers.emptyColumnPlan);
  return out.str();
}

}  // namespace brovik
