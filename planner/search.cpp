#include "planner/search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>

#include "planner/choice.h"

// The searches enumerate exactly the sequences, in exactly the order, that copying the board for
// every candidate would, and make the same choice; they are organised for speed:
// - one working board, changed by apply and undo, with the measures of each column cached;
// - the last move of a sequence is never carried out: its measures follow from the cached
//   measures of the two piles it touches (a moved run joins its destination's top run or
//   starts a new one; the source keeps the runs below the one it gave away);
// - the fixed ranking picks the first of the best, so a node keeps only its best sequence so
//   far and a count, not every accepted sequence;
// - a node stops when nothing later can change its result (70 sequences stored, or a
//   completed suit chosen); the sequence search still looks for a move that completes a suit,
//   which returns at once;
// - in suit mode a node succeeds only with a move of its own board that completes a suit, and
//   the deeper levels can never change the result, so only the first level is enumerated;
// - a stop request (board.stopRequest) is asked at every node; once it is made the search
//   ends without a result.
// The steps returned are rebuilt by replaying the chosen sequence, with their board snapshots.

namespace brovik {

namespace {

constexpr int kMaxRunLength = kRanksPerSuit;

// What a search node knows of one column.
struct ColumnMeasures {
  int count = 0;
  int hidden = 0;
  int topRun = 0;
  int secondRun = 0;  // top run of the column without its top run
  int blocks = 0;
  int topRank = 0;  // the top card, when there is one
  int topSuit = 0;
  int runRank = 0;  // the lowest card of the top run, when there is one
  int runSuit = 0;
  bool runOnFaceless = false;  // a face-down or closed card lies under the top run
  bool topOnFaceless = false;  // ... under the top card
  int runCount = 0;            // runs the column splits into, from the top
  int longestRun = 0;
  std::array<std::uint8_t, kRanksPerSuit + 1> runsByLength{};
};
// A column splits into at most as many runs as it has cards, and no column holds more than a
// game's cards (the board notation refuses more).
static_assert(kCardsInGame <= std::numeric_limits<std::uint8_t>::max());

// Rank and suit of a moved card: all the ranking needs of it.
struct Face {
  int rank = 0;
  int suit = 0;
};

// One step as the search records it: the fields the filters and the ranking read.
struct Step {
  int fromPile = 0;
  int fromIndex = 0;
  int toPile = 0;
  int toIndex = 0;
  int targetRunAfter = 0;
  int sourceRunAfter = 0;
  int targetRunBefore = 0;
  int sourceHidden = 0;
  int targetHidden = 0;
  int uncovers = 0;
  int sameSuit = 0;
  int minBlocks = 0;
  Face movedCard;
};

using RunCounts = std::array<int, kMaxRunLength + 1>;  // runs by length 1..13

bool IsFaceless(const Card& card) {
  return card.rank == kRankFaceDown || card.rank == kRankClosed;
}

class FastSearch {
 public:
  FastSearch(const Board& board, const Columns& columns, const Cells& cells, SearchVariant variant,
             int maxDepth, const RunProfile& rootRuns, int rootEmpty, bool freeColumnAllowed,
             SearchStats* stats)
      : rules_{board, variant, rootEmpty, freeColumnAllowed},
        board_(board),
        improve_(variant == SearchVariant::kImprove),
        suitMode_(variant == SearchVariant::kSequence && !board.uncoverOnly),
        maxDepth_(maxDepth),
        rootRuns_(rootRuns),
        stats_(stats),
        columnCount_(std::min<int>(board.columnCount, kColumnSlots)),
        cols_(columns),
        cells_(cells) {
    int total = kCellCount;
    for (const CardSet& c : columns) total += c.GetCount();
    for (CardSet& c : cols_) c.Reserve(total);
    for (int c = 0; c < kColumnSlots; ++c) {
      recognisedBlocks_[c] = board.columns[c].CountBlocks();
      Measure(c);
      AddRuns(c, +1);
    }
    for (int c = 0; c < columnCount_; ++c) empty_ += cols_[c].Empty();
    rootRunCountsValid_ = true;
    for (std::size_t i = 0; i < rootRuns.size(); ++i) {
      const int r = rootRuns[i];
      if (r < 1 || r > kMaxRunLength || (i > 0 && r > rootRuns[i - 1])) {
        rootRunCountsValid_ = false;
        break;
      }
      ++rootRunCounts_[r];
    }
    for (int len = 1; len <= kMaxRunLength; ++len)
      rootBelow_[len + 1] = rootBelow_[len] + rootRunCounts_[len];
  }

  // Runs the search from `depth` after the steps `prefix`; on success `result` holds the whole
  // sequence, prefix included.
  bool Run(const std::vector<MoveData>& prefix, int depth, std::vector<Step>& result) {
    const int levels = maxDepth_ - depth + 1;
    path_.reserve(prefix.size() + static_cast<std::size_t>(levels));
    for (const MoveData& m : prefix) {
      Step s;
      s.fromPile = m.fromPile;
      s.fromIndex = m.fromIndex;
      s.toPile = m.toPile;
      s.toIndex = m.toIndex;
      s.uncovers = m.uncovers;
      s.targetRunAfter = m.targetRunAfter;
      path_.push_back(s);
    }
    depth0_ = depth;
    candidates_.resize(static_cast<std::size_t>(levels));
    best_.resize(static_cast<std::size_t>(levels) + 1);
    for (auto& b : best_) b.reserve(path_.capacity());
    if (!Node(depth)) return false;
    result = best_[0];
    return true;
  }

 private:
  // The candidates of the current node, in enumeration order.
  void Generate(int depth, std::vector<CandidateMove>& out) {
    out.clear();
    const int n = columnCount_;
    // Sources by the rank of the lowest card of their top run, lowest column in bit 0.
    std::array<unsigned, kRankKing + 1> byRunRank{};
    for (int s = 0; s < n; ++s) {
      const ColumnMeasures& sm = measures_[s];
      if (sm.topRun > 0 && sm.runRank < kRankKing) byRunRank[sm.runRank] |= 1u << s;
    }
    unsigned allowed = 0;  // destinations the variant's filters let through
    for (int t = 0; t < n; ++t)
      if (DestinationAllowed(t)) allowed |= 1u << t;
    bool triedIntoEmpty[kColumnSlots] = {};
    for (int t = 0; t < n; ++t) {
      if (!(allowed & (1u << t))) continue;
      const ColumnMeasures& tm = measures_[t];
      if (tm.count == 0) {
        for (int s = 0; s < n; ++s) {
          const ColumnMeasures& sm = measures_[s];
          if (s == t || sm.count == 0 || triedIntoEmpty[s]) continue;
          triedIntoEmpty[s] = true;
          const int start = sm.count - sm.topRun;
          if (sm.topRun == 0 || start == 0 || sm.topRun > kMaxFaceUpInColumn) continue;
          if (Repeats(depth, s, start, t)) continue;
          out.push_back({s, start, t});
        }
        continue;
      }
      // A face-down or closed top takes nothing; neither does a card no run can go under.
      if (tm.topRank < kRankAce + 1 || tm.topRank > kRankKing) continue;
      const int faceUp = tm.count - tm.hidden;
      for (unsigned sources = byRunRank[tm.topRank - 1] & ~(1u << t); sources != 0;
           sources &= sources - 1) {
        const int s = std::countr_zero(sources);
        const ColumnMeasures& sm = measures_[s];
        const int start = sm.count - sm.topRun;
        if (sm.topRun + faceUp > kMaxFaceUpInColumn) continue;
        if (Repeats(depth, s, start, t)) continue;
        out.push_back({s, start, t});
      }
    }
    if (!improve_ || depth >= 1) {
      for (int c = 0; c < kCellCount; ++c) {
        const Card& cell = cells_[c];
        if (!IsFaceRank(cell.rank)) continue;
        for (int t = 0; t < n; ++t) {
          if (!(allowed & (1u << t))) continue;
          if (measures_[t].count > 0) {
            const int top = measures_[t].topRank;
            if (top == kRankFaceDown || top == kRankClosed || cell.rank != top - 1) continue;
          }
          if (Repeats(depth, CellPile(c), 0, t)) continue;
          out.push_back({CellPile(c), 0, t});
        }
      }
    }
    if (board_.useFreeCell) {
      for (int c = 0; c < kCellCount; ++c) {
        if (cells_[c].rank != kRankPlaceholder) continue;
        for (int s = 0; s < n; ++s) {
          if (measures_[s].count == 0 || measures_[s].topRank < kRankAce) continue;
          const int i = measures_[s].count - 1;
          if (Repeats(depth, s, i, CellPile(c))) continue;
          out.push_back({s, i, CellPile(c)});
        }
      }
    }
  }

  bool DestinationAllowed(int t) const {
    if (t == kFreeColumn && !board_.useFreeColumn) return false;
    const bool empty = measures_[t].count == 0;
    if (improve_) return !(t == kFreeColumn && empty && rules_.rootEmpty >= 2);
    if (t == kFreeColumn && !rules_.freeColumnAllowed) return false;
    return board_.emptyTargets || !empty;
  }

  // One bit per pile, cells first; a pile number outside the board has none.
  static unsigned PileBit(int pile) {
    return pile >= -kCellCount && pile < kColumnSlots ? 1u << (pile + kCellCount) : 0u;
  }

  // The piles the steps so far move from and to, so that most candidates skip the checks.
  void NotePathPiles() {
    fromPiles_ = toPiles_ = 0;
    for (const Step& q : path_) {
      fromPiles_ |= PileBit(q.fromPile);
      toPiles_ |= PileBit(q.toPile);
    }
  }

  // At the first move, the history filter; later, a repeat or reversal of a step of the
  // sequence, or a move of the cards its last step placed.
  bool Repeats(int depth, int s, int i, int d) const {
    if (depth == 0) return IsInHistory(board_, MoveRecord(cols_, cells_, s, i, d));
    if (!path_.empty() && path_.back().toPile == s && path_.back().toIndex == i) return true;
    const unsigned sb = PileBit(s);
    const unsigned db = PileBit(d);
    if (!((fromPiles_ & sb) && (toPiles_ & db)) && !((fromPiles_ & db) && (toPiles_ & sb)))
      return false;
    const int toIndex = d >= 0 ? measures_[d].count : 0;
    for (const Step& q : path_) {
      if (q.fromPile == s && q.fromIndex == i && q.toPile == d && q.toIndex == toIndex) return true;
      if (q.fromPile == d && q.fromIndex == toIndex && q.toPile == s && q.toIndex == i) return true;
    }
    return false;
  }

  // The measures of a candidate that do not need the board after it.
  Step Describe(const CandidateMove& m) const {
    Step st;
    const int s = m.fromPile;
    const int t = m.toPile;
    const bool carried = !path_.empty() && path_.back().uncovers != 0;
    st.fromPile = s;
    st.fromIndex = m.fromIndex;
    st.toPile = t;
    if (t >= 0) {
      const ColumnMeasures& tm = measures_[t];
      int moved = 1;
      if (s >= 0) {
        const ColumnMeasures& sm = measures_[s];
        st.movedCard = {sm.runRank, sm.runSuit};
        moved = sm.topRun;
        st.sourceHidden = sm.hidden;
        st.uncovers = carried || sm.runOnFaceless;
      } else {
        const Card& cell = cells_[CellIndex(s)];
        st.movedCard = {cell.rank, cell.suit};
        st.uncovers = carried;
      }
      st.toIndex = tm.count;
      const bool join = tm.count > 0 && tm.topSuit == st.movedCard.suit;
      st.sameSuit = tm.count == 0 || join;
      st.targetHidden = tm.hidden;
      st.targetRunBefore = tm.topRun;
      st.targetRunAfter = join ? tm.topRun + moved : moved;
    } else {
      const ColumnMeasures& sm = measures_[s];
      st.movedCard = {sm.topRank, sm.topSuit};
      st.uncovers = carried || sm.topOnFaceless;
      st.sameSuit = sm.topRun <= 1;
      st.sourceHidden = sm.hidden;
      st.targetRunAfter = 1;
    }
    return st;
  }

  // At a leaf: the measures of the board after the step, without making it. Returns
  // whether the variant accepts the sequence.
  bool MeasureLeaf(Step& st) const {
    const int s = st.fromPile;
    const int t = st.toPile;
    RunChange runs;
    int emptyAfter = empty_;
    int sourceBlocks = -1;  // blocks of the source column after the step, when it is a column
    int targetBlocks = -1;
    if (s >= 0 && t >= 0) {  // a column's top run onto a column
      const ColumnMeasures& sm = measures_[s];
      const ColumnMeasures& tm = measures_[t];
      const int moved = sm.topRun;
      st.sourceRunAfter = sm.secondRun;
      sourceBlocks = st.fromIndex == 0 ? 0 : sm.blocks - 1;
      emptyAfter += (st.fromIndex == 0) - (tm.count == 0);
      if (tm.count > 0 && tm.topSuit == st.movedCard.suit) {  // joins the top run
        runs.Add(moved, -1);
        runs.Add(tm.topRun, -1);
        runs.Add(st.targetRunAfter, +1);
        targetBlocks = tm.blocks;
      } else {
        targetBlocks = tm.blocks + 1;
      }
    } else if (t >= 0) {  // a cell's card onto a column
      const ColumnMeasures& tm = measures_[t];
      st.sourceRunAfter = 0;
      emptyAfter -= tm.count == 0;
      if (tm.count > 0 && tm.topSuit == st.movedCard.suit) {
        runs.Add(tm.topRun, -1);
        runs.Add(st.targetRunAfter, +1);
        targetBlocks = tm.blocks;
      } else {
        runs.Add(1, +1);
        targetBlocks = tm.blocks + 1;
      }
    } else {  // a column's top card into a cell
      const ColumnMeasures& sm = measures_[s];
      runs.Add(sm.topRun, -1);
      if (sm.topRun >= 2) {
        runs.Add(sm.topRun - 1, +1);
        st.sourceRunAfter = sm.topRun - 1;
        sourceBlocks = sm.blocks;
      } else {
        st.sourceRunAfter = sm.secondRun;
        sourceBlocks = sm.count == 1 ? 0 : sm.blocks - 1;
      }
      emptyAfter += sm.count == 1;
    }
    bool accepted;
    if (!improve_) {
      accepted = board_.uncoverOnly && st.uncovers;
    } else if (emptyAfter > rules_.rootEmpty || st.targetRunAfter == kFullSuitRun) {
      accepted = true;
    } else {
      accepted = emptyAfter == rules_.rootEmpty && (st.uncovers || RunsBetterThanRoot(runs));
    }
    if (!accepted) return false;  // the ranking never sees minBlocks of a rejected step

    // Smallest blocks over the columns, the two piles of the step as they are after it.
    if (!fewestBlocksReady_) PrepareFewestBlocks();
    int minBlocks = kNoBlocks;
    for (const auto& [value, c] : fewestBlocks_) {
      if (c < 0) break;
      if (c == s || c == t) continue;
      minBlocks = std::min(minBlocks, value);
      break;
    }
    auto consider = [&](int c, int blocks) {
      if (c >= 0 && !(blocks == 0 && recognisedBlocks_[c] == 0))
        minBlocks = std::min(minBlocks, blocks);
    };
    consider(s, sourceBlocks);
    consider(t, targetBlocks);
    st.minBlocks = minBlocks;
    return true;
  }

  // How a step changes the board's run counts: at most three lengths.
  struct RunChange {
    int length[3] = {};
    int delta[3] = {};
    int n = 0;
    void Add(int len, int d) {
      length[n] = len;
      delta[n] = d;
      ++n;
    }
  };

  // RunsBetter (root profile, profile after the step, tie false), on run counts by length.
  // Only the lengths the step changes and the node's own differences from the root can be the
  // first difference, so the comparison looks at those alone.
  bool RunsBetterThanRoot(const RunChange& change) const {
    if (!rootRunCountsValid_) {
      RunCounts r = runCounts_;
      for (int k = 0; k < change.n; ++k)
        r[std::clamp(change.length[k], 1, kMaxRunLength)] += change.delta[k];
      RunProfile profile;
      for (int len = kMaxRunLength; len >= 1; --len)
        profile.insert(profile.end(), static_cast<std::size_t>(r[len]), len);
      return RunsBetter(rootRuns_, profile, false);
    }
    if (!runsViewReady_) PrepareRunsView();
    auto after = [&](int len) {
      int n = runCounts_[len];
      for (int k = 0; k < change.n; ++k)
        if (change.length[k] == len) n += change.delta[k];
      return n;
    };
    auto changed = [&](int len) {
      for (int k = 0; k < change.n; ++k)
        if (change.length[k] == len) return true;
      return false;
    };
    // The longest length at which the profile after the step differs from the root's.
    int first = 0;
    for (int k = 0; k < nodeDifferCount_; ++k) {
      if (!changed(nodeDiffers_[k])) {
        first = nodeDiffers_[k];
        break;
      }
    }
    for (int k = 0; k < change.n; ++k) {
      const int len = change.length[k];
      if (len > first && after(len) != rootRunCounts_[len]) first = len;
    }
    if (first == 0) return false;  // equal profiles: a tie
    int rBelow = nodeBelow_[first];
    for (int k = 0; k < change.n; ++k)
      if (change.length[k] < first) rBelow += change.delta[k];
    if (after(first) > rootRunCounts_[first]) return rootBelow_[first] > 0;
    return rBelow == 0;
  }

  void PrepareRunsView() const {
    runsViewReady_ = true;
    nodeDifferCount_ = 0;
    for (int len = kMaxRunLength; len >= 1; --len)
      if (runCounts_[len] != rootRunCounts_[len]) nodeDiffers_[nodeDifferCount_++] = len;
    nodeBelow_[1] = 0;
    for (int len = 1; len <= kMaxRunLength; ++len)
      nodeBelow_[len + 1] = nodeBelow_[len] + runCounts_[len];
  }

  bool FreeColumnFilledBefore() const {
    return std::any_of(path_.begin(), path_.end(),
                       [](const Step& q) { return q.toPile == kFreeColumn && q.toIndex == 0; });
  }

  // The three smallest counted block values of the node's columns, for MeasureLeaf.
  void PrepareFewestBlocks() const {
    fewestBlocksReady_ = true;
    fewestBlocks_.fill({kNoBlocks, -1});
    auto& [first, second, third] = fewestBlocks_;
    for (int c = 0; c < columnCount_; ++c) {
      const int b = measures_[c].blocks;
      if (b == 0 && recognisedBlocks_[c] == 0) continue;
      if (first.second < 0 || b < first.first) {
        third = second;
        second = first;
        first = {b, c};
      } else if (second.second < 0 || b < second.first) {
        third = second;
        second = {b, c};
      } else if (third.second < 0 || b < third.first) {
        third = {b, c};
      }
    }
  }

  bool Node(int depth) {
    // A stop request ends the search between nodes: it then finds nothing.
    if (board_.stopRequest.Requested()) return false;
    const int level = depth - depth0_;
    std::vector<CandidateMove>& candidates = candidates_[static_cast<std::size_t>(level)];
    std::vector<Step>& best = best_[static_cast<std::size_t>(level)];
    NotePathPiles();
    Generate(depth, candidates);
    const bool leaf = depth == maxDepth_;
    fewestBlocksReady_ = false;
    runsViewReady_ = false;
    const bool freeColumnFilled = leaf && improve_ && FreeColumnFilledBefore();
    int stored = 0;
    bool decided = false;  // a completed suit was chosen: nothing later can replace it
    Step bestLast;

    // The ranking of ChooseBest, one stored sequence at a time.
    auto store = [&](const Step& last) {
      if (stored == 0) {
        decided = last.targetRunAfter > kFullSuitRun - 1;
      } else if (last.targetRunAfter == kFullSuitRun) {
        decided = true;
      } else if (!Outranks(last, bestLast)) {
        ++stored;
        return false;
      }
      ++stored;
      bestLast = last;
      return true;
    };

    for (const CandidateMove& move : candidates) {
      if (stats_) ++stats_->boardsVisited;
      Step st = Describe(move);
      // A completed suit ends the sequence search at once.
      if (!improve_ && st.targetRunAfter == kFullSuitRun) {
        best.assign(path_.begin(), path_.end());
        best.push_back(st);
        return true;
      }
      if (suitMode_) continue;
      if (decided) break;
      if (stored >= kMaxSolutions) {
        if (improve_) break;
        continue;  // only a completed suit at this node can still change the result
      }
      if (leaf) {
        if (freeColumnFilled && st.toPile == kFreeColumn && measures_[kFreeColumn].count > 0)
          continue;
        if (MeasureLeaf(st) && store(st)) {
          best.assign(path_.begin(), path_.end());
          best.push_back(st);
        }
        continue;
      }
      st.toIndex = st.toPile >= 0 ? measures_[st.toPile].count : 0;
      Undo undo;
      Apply(move, undo);
      path_.push_back(st);
      const bool found = Node(depth + 1);
      path_.pop_back();
      Revert(move, undo);
      if (!found) {
        if (board_.stopRequest.Requested()) return false;
        continue;
      }
      const std::vector<Step>& deeper = best_[static_cast<std::size_t>(level) + 1];
      if (store(deeper.back())) best = deeper;
      if (deeper.back().targetRunAfter == kFullSuitRun) break;
    }
    return stored > 0;
  }

  // What a move changed, to put back exactly.
  struct Undo {
    Card cell;      // the cell's card before a move from or to a cell
    int moved = 0;  // cards moved from column to column
    ColumnMeasures source;
    ColumnMeasures target;
    RunCounts runCounts;
    int empty = 0;
  };

  void Apply(const CandidateMove& m, Undo& undo) {
    const int s = m.fromPile;
    const int t = m.toPile;
    undo.runCounts = runCounts_;
    undo.empty = empty_;
    if (s >= 0) {
      undo.source = measures_[s];
      AddRuns(s, -1);
    } else {
      undo.cell = cells_[CellIndex(s)];
    }
    if (t >= 0) {
      undo.target = measures_[t];
      AddRuns(t, -1);
    } else {
      undo.cell = cells_[CellIndex(t)];
    }
    if (s >= 0 && t >= 0) undo.moved = measures_[s].count - m.fromIndex;
    ApplyMove(cols_, cells_, s, m.fromIndex, t);
    Refresh(s);
    Refresh(t);
  }

  void Revert(const CandidateMove& m, const Undo& undo) {
    const int s = m.fromPile;
    const int t = m.toPile;
    if (t < 0) {  // a column's top card went into a cell
      cols_[s].Add(cells_[CellIndex(t)]);
      cells_[CellIndex(t)] = undo.cell;
    } else if (s < 0) {  // a cell's card went onto a column
      cells_[CellIndex(s)] = undo.cell;
      cols_[t].Truncate(cols_[t].GetCount() - 1);
    } else {
      CardSet& target = cols_[t];
      const int keep = target.GetCount() - undo.moved;
      for (int k = keep; k < target.GetCount(); ++k) cols_[s].Add(target[k]);
      target.Truncate(keep);
    }
    if (s >= 0) measures_[s] = undo.source;
    if (t >= 0) measures_[t] = undo.target;
    runCounts_ = undo.runCounts;
    empty_ = undo.empty;
  }

  void Refresh(int pile) {
    if (pile < 0) return;
    const int was = measures_[pile].count;
    Measure(pile);
    AddRuns(pile, +1);
    if (pile < columnCount_) empty_ += (measures_[pile].count == 0) - (was == 0);
  }

  // Measures column c in one pass over its runs, from the top.
  void Measure(int c) {
    const CardSet& col = cols_[c];
    ColumnMeasures& m = measures_[c];
    m = ColumnMeasures{};
    m.count = col.GetCount();
    if (m.count == 0) return;
    const Card* cards = &col[0];
    for (int left = m.count; left > 0;) {
      const int run = TopRunLengthOf(cards, left);
      if (run == 0) break;
      if (m.runCount == 0) m.topRun = run;
      if (m.runCount == 1) m.secondRun = run;
      ++m.runsByLength[static_cast<std::size_t>(std::min(run, kMaxRunLength))];
      ++m.runCount;
      m.longestRun = std::max(m.longestRun, std::min(run, kMaxRunLength));
      left -= run;
    }
    m.hidden = col.CountHidden();
    m.blocks = m.hidden + m.runCount;
    const Card& top = col.Top();
    m.topRank = top.rank;
    m.topSuit = top.suit;
    m.topOnFaceless = m.count >= 2 && IsFaceless(col[m.count - 2]);
    if (m.topRun > 0) {
      const int start = m.count - m.topRun;
      m.runRank = col[start].rank;
      m.runSuit = col[start].suit;
      m.runOnFaceless = start >= 1 && IsFaceless(col[start - 1]);
    }
  }

  // Adds (sign +1) or removes (-1) the runs of column c to the board's run counts.
  void AddRuns(int c, int sign) {
    const ColumnMeasures& m = measures_[c];
    for (int len = 1; len <= m.longestRun; ++len)
      runCounts_[static_cast<std::size_t>(len)] +=
          sign * m.runsByLength[static_cast<std::size_t>(len)];
  }

  NodeRules rules_;
  const Board& board_;
  bool improve_;
  bool suitMode_;
  int maxDepth_;
  const RunProfile& rootRuns_;
  SearchStats* stats_;
  int columnCount_;
  int depth0_ = 0;
  unsigned fromPiles_ = 0;
  unsigned toPiles_ = 0;

  Columns cols_;
  Cells cells_;
  std::array<ColumnMeasures, kColumnSlots> measures_{};
  std::array<int, kColumnSlots> recognisedBlocks_{};
  RunCounts runCounts_{};
  RunCounts rootRunCounts_{};
  bool rootRunCountsValid_ = false;
  int empty_ = 0;
  // Caches of the current leaf-level node, filled when first needed.
  mutable bool fewestBlocksReady_ = false;
  mutable std::array<std::pair<int, int>, 3> fewestBlocks_{};
  mutable bool runsViewReady_ = false;
  mutable std::array<int, kMaxRunLength + 1> nodeDiffers_{};  // lengths where the node's run
  mutable int nodeDifferCount_ = 0;                           // counts differ from the root's,
  mutable std::array<int, kMaxRunLength + 2> nodeBelow_{};    // longest first; runs below each
  std::array<int, kMaxRunLength + 2> rootBelow_{};            // length, node and root

  std::vector<Step> path_;
  std::vector<std::vector<CandidateMove>> candidates_;
  std::vector<std::vector<Step>> best_;
};

// Rebuilds the chosen steps after `sequence` by replaying them on the board, with their
// snapshots and measures, and appends them.
void AppendReplayed(const Board& board, const Columns& columns, const Cells& cells,
                    std::vector<MoveData>& sequence, const std::vector<Step>& path, int depth,
                    int maxDepth, bool improve) {
  Columns cols = columns;
  Cells cellsNow = cells;
  std::vector<MoveData> added;
  const std::size_t first = sequence.size();
  for (std::size_t k = first; k < path.size(); ++k) {
    const MoveData* previous = !added.empty()      ? &added.back()
                               : !sequence.empty() ? &sequence.back()
                                                   : nullptr;
    Columns after = cols;
    Cells cellsAfter = cellsNow;
    MoveData step =
        MeasureStep(cols, cellsNow, {path[k].fromPile, path[k].fromIndex, path[k].toPile}, previous,
                    after, cellsAfter);
    const bool last = k + 1 == path.size();
    const int stepDepth = depth + static_cast<int>(k - first);
    if (last && stepDepth == maxDepth && (improve || step.targetRunAfter != kFullSuitRun))
      TakeLeafMeasures(step, after, board.columns, board.columnCount);
    added.push_back(std::move(step));
    cols = std::move(after);
    cellsNow = cellsAfter;
  }
  for (MoveData& m : added) sequence.push_back(std::move(m));
}

}  // namespace

bool SearchImprove(const Board& board, const Columns& columns, const Cells& cells,
                   std::vector<MoveData>& sequence, int depth, int maxDepth,
                   const RunProfile& rootRuns, int rootEmpty, SearchStats* stats) {
  if (depth < 0 || depth > maxDepth) return false;
  FastSearch search(board, columns, cells, SearchVariant::kImprove, maxDepth, rootRuns, rootEmpty,
                    false, stats);
  std::vector<Step> path;
  if (!search.Run(sequence, depth, path)) return false;
  AppendReplayed(board, columns, cells, sequence, path, depth, maxDepth, true);
  return true;
}

bool SearchSequence(const Board& board, const Columns& columns, const Cells& cells,
                    std::vector<MoveData>& sequence, int depth, int maxDepth,
                    const RunProfile& rootRuns, bool freeColumnAllowed, SearchStats* stats) {
  if (depth < 0 || depth > maxDepth) return false;
  FastSearch search(board, columns, cells, SearchVariant::kSequence, maxDepth, rootRuns, 0,
                    freeColumnAllowed, stats);
  std::vector<Step> path;
  if (!search.Run(sequence, depth, path)) return false;
  AppendReplayed(board, columns, cells, sequence, path, depth, maxDepth, false);
  return true;
}

}  // namespace brovik
