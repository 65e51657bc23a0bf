/*
 * Enumerates candidate moves recursively to a fixed depth, trying each one on its own copy of the
 * columns and cells. It stores every accepted sequence and picks among their last steps with
 * ChooseBest. SearchImprove and SearchSequence differ only in the NodeRules they build. One Search
 * object per call carries those rules, the depth limit and the root run profile through the
 * recursion. The caller's sequence is the prefix of steps already taken, and it is extended only
 * when the search succeeds.
 */
#include "planner/tests/literal_search.h"

#include <algorithm>

#include "planner/choice.h"

namespace brovik::literal {

namespace {

class Search {
 public:
  Search(const NodeRules& rules, int maxDepth, const RunProfile& rootRuns, SearchStats* stats)
      : rules_(rules), maxDepth_(maxDepth), rootRuns_(rootRuns), stats_(stats) {}

  // Returns true and appends the chosen continuation to q on success; on every false return q is
  // left as it came in, since children work on copies.
  bool Node(const Columns& b, const Cells& cells, std::vector<MoveData>& q, int depth) {
    if (depth > maxDepth_) return false;
    const Board& board = rules_.board;
    const bool improve = rules_.variant == SearchVariant::kImprove;
    const bool suitMode = !improve && !board.uncoverOnly;
    std::vector<CandidateMove> candidates;
    GenerateCandidates(rules_, b, cells, q, depth, candidates);
    std::vector<std::vector<MoveData>> solutions;
    std::vector<MoveData> lastSteps;
    bool foundByRecursion = false;
    for (const CandidateMove& move : candidates) {
      Columns after = b;
      Cells cellsAfter = cells;
      MoveData step =
          MeasureStep(b, cells, move, q.empty() ? nullptr : &q.back(), after, cellsAfter);
      if (stats_) ++stats_->boardsVisited;
      // In the sequence variant a move that completes a suit ends the search at once, before any
      // depth or acceptance test.
      if (!improve && step.targetRunAfter == kFullSuitRun) {
        q.push_back(std::move(step));
        return true;
      }
      if (depth == maxDepth_) {
        // A leaf move into an occupied free column is dropped when an earlier step of the sequence
        // placed cards at its bottom (toIndex 0).
        if (improve && step.toPile == kFreeColumn && !b[kFreeColumn].Empty() &&
            std::any_of(q.begin(), q.end(), [](const MoveData& m) {
              return m.toPile == kFreeColumn && m.toIndex == 0;
            }))
          continue;
        TakeLeafMeasures(step, after, board.columns, board.columnCount);
        // Leaf solutions are single steps, appended to q later; at most kMaxSolutions are kept, in
        // candidate order.
        if (Accepts(step) && static_cast<int>(solutions.size()) < kMaxSolutions) {
          lastSteps.push_back(step);
          solutions.push_back({std::move(step)});
        }
        continue;
      }
      // The child appends to this copy, so a recursive solution holds the whole prefix plus its
      // own steps.
      std::vector<MoveData> extended = q;
      extended.push_back(std::move(step));
      if (Node(after, cellsAfter, extended, depth + 1) && !extended.empty() &&
          static_cast<int>(solutions.size()) < kMaxSolutions) {
        lastSteps.push_back(extended.back());
        solutions.push_back(std::move(extended));
        foundByRecursion = true;
        // A deeper success cannot make a suit-mode search succeed, so in that mode the
        // enumeration goes on to reach a move of this board that completes a suit.
        if (lastSteps.back().targetRunAfter == kFullSuitRun && !suitMode) break;
      }
    }
    // Suit mode succeeds only through the early return on a completed suit, because Accepts
    // rejects every leaf of that variant.
    if (suitMode) return false;
    int chosen = 0;
    if (!ChooseBest(lastSteps, chosen)) return false;
    // Within one node depth == maxDepth holds for every candidate or for none, so the solutions
    // are all of one kind. Recursive ones already contain q, which is therefore cleared first;
    // leaf ones are appended to it.
    if (foundByRecursion) q.clear();
    for (MoveData& s : solutions[static_cast<std::size_t>(chosen)]) q.push_back(std::move(s));
    return true;
  }

 private:
  bool Accepts(const MoveData& step) const {
    // Sequence leaves count only when uncovering is asked for and the step uncovers a card.
    if (rules_.variant == SearchVariant::kSequence)
      return rules_.board.uncoverOnly && step.uncovers;
    const int a = step.emptyAfter;
    const int e0 = rules_.rootEmpty;
    // More empty columns than at the root, or a completed suit, always pass. With as many empty
    // columns the runs must beat the root profile or the step must uncover. With fewer, the leaf
    // fails.
    if (a > e0 || step.targetRunAfter == kFullSuitRun) return true;
    return a == e0 && (RunsBetter(rootRuns_, step.runsAfter, false) || step.uncovers);
  }

  // References: a Search must not outlive the NodeRules and RunProfile it is given, which both
  // entry points keep alive for the whole call.
  const NodeRules& rules_;
  int maxDepth_;
  const RunProfile& rootRuns_;
  SearchStats* stats_;
};

}  // namespace

bool SearchImprove(const Board& board, const Columns& columns, const Cells& cells,
                   std::vector<MoveData>& sequence, int depth, int maxDepth,
                   const RunProfile& rootRuns, int rootEmpty, SearchStats* stats) {
  const NodeRules rules{board, SearchVariant::kImprove, rootEmpty, false};
  return Search(rules, maxDepth, rootRuns, stats).Node(columns, cells, sequence, depth);
}

bool SearchSequence(const Board& board, const Columns& columns, const Cells& cells,
                    std::vector<MoveData>& sequence, int depth, int maxDepth,
                    const RunProfile& rootRuns, bool freeColumnAllowed, SearchStats* stats) {
  const NodeRules rules{board, SearchVariant::kSequence, 0, freeColumnAllowed};
  return Search(rules, maxDepth, rootRuns, stats).Node(columns, cells, sequence, depth);
}

}  // namespace brovik::literal
