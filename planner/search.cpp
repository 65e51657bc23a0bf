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
// - one level above the leaves, a step is not made when no step of the leaf node after it can
//   complete a suit or outrank the bar that node would get (see Node on bars): the measures of
//   the two piles the step changes stand in for the leaf's board (LeafMayMatter), and what the
//   other columns offer is judged once per node and bar (LeafScreen);
// - a node one level above the leaves gives up before generating its steps when no two steps
//   from its board can complete a suit or end in a last step that is accepted and, when it
//   holds a bar, outranks the bar, judged from bounds on what two steps can change
//   (LeafParentMayMatter);
// - a stop request (board.stopRequest) is asked at every node, and at every step not made;
//   once it is made the search ends without a result.
// The steps returned are rebuilt by replaying the chosen sequence, with their board snapshots.

namespace brovik {

namespace {

constexpr int kMaxRunLength = kRanksPerSuit;

// A step changes two piles: the one it takes from and the one it puts on.
constexpr int kPilesAStepChanges = 2;
// The columns with the fewest blocks a node keeps, so that one a step leaves alone remains.
constexpr int kFewestKept = kPilesAStepChanges + 1;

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
  bool runOnFaceless = false;      // a face-down or closed card lies under the top run
  bool topOnFaceless = false;      // ... under the top card
  int runCount = 0;                // runs the column splits into, from the top
  bool facelessUnderRuns = false;  // ... down to a face-down or closed card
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

// A card whose rank and suit the searches can tell apart from every other.
bool IsKnownFace(int rank, int suit) {
  return IsFaceRank(rank) && suit >= kSuitNone && suit <= kSuitClubs;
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
    if (!Node(depth, nullptr)) return false;
    result = best_[0];
    return true;
  }

 private:
  // The candidates of the current node, in enumeration order. With a bar, a leaf node's
  // candidates that cannot change its result (see Node) are left out. Returns how many
  // candidates there are at most without the bar (the repeat filter not yet applied).
  int Generate(int depth, std::vector<CandidateMove>& out, const Step* bar) {
    out.clear();
    int considered = 0;
    const int n = columnCount_;
    // With a bar, the sources (and cells) whose steps may matter for some destination, a
    // completed suit aside: column runs, column tops, cell cards.
    unsigned runsMatter = ~0u;
    unsigned topsMatter = ~0u;
    std::array<bool, kCellCount> cellsMatter;
    cellsMatter.fill(true);
    if (bar != nullptr) {
      const bool carried = !path_.empty() && path_.back().uncovers != 0;
      runsMatter = topsMatter = 0;
      // The longest top run of a column whose top card is of each suit and rank: the longest
      // run a card one rank below can join.
      std::array<std::array<int, kRankKing + 1>, kSuitClubs + 1> runOnto{};
      for (int t = 0; t < n; ++t) {
        const ColumnMeasures& tm = measures_[t];
        if (tm.count > 0 && IsKnownFace(tm.topRank, tm.topSuit)) {
          int& longest =
              runOnto[static_cast<std::size_t>(tm.topSuit)][static_cast<std::size_t>(tm.topRank)];
          longest = std::max(longest, tm.topRun);
        }
      }
      // The longest run a step that moves `moved` cards down to this card can leave at its
      // destination: its own, or joined to a column of its suit one rank above.
      auto longestAfter = [&](int moved, int rank, int suit) {
        if (!IsKnownFace(rank, suit) || rank >= kRankKing) return moved;
        return moved + runOnto[static_cast<std::size_t>(suit)][static_cast<std::size_t>(rank + 1)];
      };
      for (int s = 0; s < n; ++s) {
        const ColumnMeasures& sm = measures_[s];
        if (sm.count == 0) continue;
        const int runAfter = sm.count == sm.topRun ? 0 : sm.blocks - 1;
        const int topAfter = sm.count == 1 ? 0 : sm.topRun >= 2 ? sm.blocks : sm.blocks - 1;
        if (SourceMayMatter(carried || sm.runOnFaceless, sm.runRank, BlocksFloor(s, runAfter),
                            longestAfter(sm.topRun, sm.runRank, sm.runSuit), *bar))
          runsMatter |= 1u << s;
        if (SourceMayMatter(carried || sm.topOnFaceless, sm.topRank, BlocksFloor(s, topAfter), 1,
                            *bar))
          topsMatter |= 1u << s;
      }
      for (int c = 0; c < kCellCount; ++c) {
        const Card& cell = cells_[c];
        cellsMatter[static_cast<std::size_t>(c)] =
            IsFaceRank(cell.rank) &&
            SourceMayMatter(carried, cell.rank, BlocksFloor(CellPile(c), 0),
                            longestAfter(1, cell.rank, cell.suit), *bar);
      }
      // When no step may matter and none can complete a suit, the node has no candidate;
      // it says so at once when it cannot have more candidates than the cap either.
      bool anyMatters = runsMatter != 0 || topsMatter != 0;
      for (int c = 0; c < kCellCount; ++c) {
        const Card& cell = cells_[c];
        anyMatters = anyMatters || cellsMatter[static_cast<std::size_t>(c)] ||
                     longestAfter(1, cell.rank, cell.suit) >= kFullSuitRun;
      }
      for (int s = 0; s < n && !anyMatters; ++s) {
        const ColumnMeasures& sm = measures_[s];
        anyMatters =
            sm.topRun > 0 && longestAfter(sm.topRun, sm.runRank, sm.runSuit) >= kFullSuitRun;
      }
      if (!anyMatters) {
        const int most = MostCandidates();
        if (most <= kMaxSolutions) return most;
      }
    }
    // `mayMatter`: the source's verdict above, or the step completes a suit.
    auto matters = [&](bool mayMatter, int s, int i, int t) {
      ++considered;
      return bar == nullptr || (mayMatter && StepMayMatter(Describe({s, i, t}), *bar));
    };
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
          const bool mayMatter = (runsMatter >> s & 1u) != 0 || sm.topRun == kFullSuitRun;
          if (!matters(mayMatter, s, start, t) || Repeats(depth, s, start, t)) continue;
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
        const bool mayMatter = (runsMatter >> s & 1u) != 0 ||
                               (sm.runSuit == tm.topSuit && sm.topRun + tm.topRun == kFullSuitRun);
        if (!matters(mayMatter, s, start, t) || Repeats(depth, s, start, t)) continue;
        out.push_back({s, start, t});
      }
    }
    if (!improve_ || depth >= 1) {
      for (int c = 0; c < kCellCount; ++c) {
        const Card& cell = cells_[c];
        if (!IsFaceRank(cell.rank)) continue;
        for (int t = 0; t < n; ++t) {
          if (!(allowed & (1u << t))) continue;
          const ColumnMeasures& tm = measures_[t];
          if (tm.count > 0) {
            const int top = tm.topRank;
            if (top == kRankFaceDown || top == kRankClosed || cell.rank != top - 1) continue;
          }
          const bool mayMatter =
              cellsMatter[static_cast<std::size_t>(c)] ||
              (tm.count > 0 && cell.suit == tm.topSuit && tm.topRun + 1 == kFullSuitRun);
          if (!matters(mayMatter, CellPile(c), 0, t) || Repeats(depth, CellPile(c), 0, t)) continue;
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
          const bool mayMatter = (topsMatter >> s & 1u) != 0;
          if (!matters(mayMatter, s, i, CellPile(c)) || Repeats(depth, s, i, CellPile(c))) continue;
          out.push_back({s, i, CellPile(c)});
        }
      }
    }
    return considered;
  }

  bool DestinationAllowed(int t) const { return AllowedAfter(t, measures_[t].count == 0); }

  // Whether column t, empty or not, may take a step of this search.
  bool AllowedAfter(int t, bool empty) const {
    if (t == kFreeColumn && !board_.useFreeColumn) return false;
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
      if (c >= 0 && Counted(c, blocks)) minBlocks = std::min(minBlocks, blocks);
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

  // The smallest counted block values of the node's columns, for MeasureLeaf.
  void PrepareFewestBlocks() const {
    fewestBlocksReady_ = true;
    fewestBlocks_.fill({kNoBlocks, -1});
    auto& [first, second, third] = fewestBlocks_;
    for (int c = 0; c < columnCount_; ++c) {
      const int b = measures_[c].blocks;
      if (!Counted(c, b)) continue;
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

  // A search node. Without a bar it finds its result exactly: whether it stores a sequence, and
  // the sequence the ranking chooses. With a bar (the best last step its callers hold) its
  // result matters to them only when it completes a suit or outranks the bar, so then it may
  // leave out what cannot: it finds the same sequence when that sequence completes a suit or
  // outranks the bar, and otherwise nothing or a sequence that does neither. This holds because
  // the ranking keeps the first of the best, so only how many sequences a node stores could
  // tell the difference, and that count matters only where the cap of stored sequences can be
  // reached: at a node with more candidates than the cap, which therefore ignores its bar.
  bool Node(int depth, const Step* bar) {
    // A stop request ends the search between nodes: it then finds nothing.
    if (board_.stopRequest.Requested()) return false;
    const int level = depth - depth0_;
    std::vector<CandidateMove>& candidates = candidates_[static_cast<std::size_t>(level)];
    std::vector<Step>& best = best_[static_cast<std::size_t>(level)];
    NotePathPiles();
    const bool leaf = depth == maxDepth_;
    if (!leaf) leafScreen_.ready = false;
    if (depth + 1 == maxDepth_ && !LeafParentMayMatter(bar)) return false;
    if (leaf) leafBlocks_ = MeasureLeafBlocks();
    const Step* filter = leaf ? bar : nullptr;
    if (Generate(depth, candidates, filter) > kMaxSolutions && filter != nullptr) {
      filter = nullptr;
      Generate(depth, candidates, nullptr);
    }
    const bool capFree = filter != nullptr || static_cast<int>(candidates.size()) <= kMaxSolutions;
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
      // The bar for this candidate's sequences: the callers' or this node's best, whichever
      // ranks higher.
      const Step* const raised = capFree ? Higher(bar, stored > 0 ? &bestLast : nullptr) : nullptr;
      if (leaf) {
        if (freeColumnFilled && st.toPile == kFreeColumn && measures_[kFreeColumn].count > 0)
          continue;
        if (raised != nullptr && !PossiblyOutranks(st, *raised)) continue;
        if (!MeasureLeaf(st)) continue;
        if (raised != nullptr && st.targetRunAfter != kFullSuitRun && !Outranks(st, *raised))
          continue;
        if (store(st)) {
          best.assign(path_.begin(), path_.end());
          best.push_back(st);
        }
        continue;
      }
      // A last step that uncovers nothing cannot outrank a bar that uncovers a card; when the
      // board after this step offers no such step and no completed suit, the leaf node after it
      // has nothing to give.
      if (raised != nullptr && raised->uncovers != 0 && st.uncovers == 0 &&
          depth + 1 == maxDepth_ && !LeafAfterMayUncoverOrComplete(st)) {
        if (board_.stopRequest.Requested()) return false;
        continue;
      }
      // Nor need a leaf node none of whose steps can matter.
      if (raised != nullptr && depth + 1 == maxDepth_ && !LeafMayMatter(move, st, *raised)) {
        if (board_.stopRequest.Requested()) return false;
        continue;
      }
      st.toIndex = st.toPile >= 0 ? measures_[st.toPile].count : 0;
      Undo undo;
      Apply(move, undo);
      path_.push_back(st);
      const Step barCopy = raised != nullptr ? *raised : Step{};
      const bool found = Node(depth + 1, raised != nullptr ? &barCopy : nullptr);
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

  // What LeafMayMatter can tell of all the steps of the current node (one level above the
  // leaves) at once, for one bar: which columns as they are now may give the leaf node after a
  // step a last step that outranks the bar (a completed suit aside), whatever that step did to
  // the other columns. A column's fewest blocks after a last step from it are at least the
  // fewest of the other counted columns now or of any column a step may have taken from
  // (`lowestTaken`), or 1 when a column may be left out of the count.
  struct LeafScreen {
    bool ready = false;
    Step bar;                        // the bar it holds for
    std::array<unsigned, 2> runs{};  // by whether the sequence has uncovered a card already
    std::array<unsigned, 2> tops{};
    int lowest = kNoBlocks;  // the lower bound for any column
    // Of the columns now: the fewest blocks of the counted ones and their columns (fewer first;
    // the same blocks in column order), enough that kFewestKept remain without the piles a
    // step changes; the columns left out of the count, the empty columns, and the longest top
    // run of a column whose top card is of each suit and rank.
    std::array<std::pair<int, int>, kFewestKept + kPilesAStepChanges> fewest{};
    unsigned uncounted = 0;
    int empty = 0;
    std::array<std::array<int, kRankKing + 1>, kSuitClubs + 1> runOnto{};
    // The empty columns; the columns whose top card is of each suit and rank; the columns whose
    // top run goes onto a card of each suit and rank.
    unsigned emptyColumns = 0;
    std::array<std::array<unsigned, kRankKing + 1>, kSuitClubs + 1> topsAt{};
    std::array<std::array<unsigned, kRankKing + 1>, kSuitClubs + 1> runsOnto{};
    // The longest top runs now and their columns, longest first: one a step leaves alone
    // remains.
    std::array<std::pair<int, int>, kPilesAStepChanges + 1> longestRuns{};
    // Columns whose top run is a full suit's, and for each column the columns whose top run
    // its top run completes to a full suit.
    unsigned fullAlone = 0;
    unsigned completing = 0;  // columns with a partner
    std::array<unsigned, kColumnSlots> partners{};
  };

  // Whether column c, with these blocks, counts for the fewest blocks: not when it is empty now
  // and was on the recognised board.
  bool Counted(int c, int blocks) const { return !(blocks == 0 && recognisedBlocks_[c] == 0); }

  // Fills the screen of the current node for `bar`.
  void PrepareLeafScreen(const Step& bar) const {
    LeafScreen& sc = leafScreen_;
    sc.ready = true;
    sc.bar = bar;
    sc.runs.fill(0);
    sc.tops.fill(0);
    sc.longestRuns.fill({0, -1});
    sc.fullAlone = sc.completing = 0;
    sc.partners.fill(0);
    const int n = columnCount_;
    sc.fewest.fill({kNoBlocks, -1});
    sc.uncounted = 0;
    sc.empty = 0;
    sc.emptyColumns = 0;
    for (auto& bySuit : sc.runOnto) bySuit.fill(0);
    for (auto& bySuit : sc.topsAt) bySuit.fill(0);
    for (auto& bySuit : sc.runsOnto) bySuit.fill(0);
    for (int c = 0; c < n; ++c) {
      const ColumnMeasures& m = measures_[c];
      if (Counted(c, m.blocks)) {
        std::pair<int, int> entry{m.blocks, c};
        for (auto& slot : sc.fewest)
          if (slot.second < 0 || entry.first < slot.first) std::swap(entry, slot);
      } else {
        sc.uncounted |= 1u << c;
      }
      if (m.count == 0) {
        ++sc.empty;
        sc.emptyColumns |= 1u << c;
      } else if (IsKnownFace(m.topRank, m.topSuit)) {
        int& longest = sc.runOnto[m.topSuit][m.topRank];
        longest = std::max(longest, m.topRun);
        sc.topsAt[m.topSuit][m.topRank] |= 1u << c;
      }
      if (m.topRun > 0 && IsKnownFace(m.runRank, m.runSuit) && m.runRank < kRankKing)
        sc.runsOnto[m.runSuit][m.runRank + 1] |= 1u << c;
    }
    // The two fewest blocks of the counted columns now.
    const auto [least, leastColumn, second, anyUncounted] = MeasureLeafBlocks();
    int lowestTaken = kNoBlocks;
    bool mayBeUncounted = anyUncounted;
    for (int c = 0; c < n; ++c) {
      const ColumnMeasures& m = measures_[c];
      if (m.count == 0) continue;
      // What a step taking its top run or top card leaves.
      const bool emptied = m.count == m.topRun || m.count == 1;
      if (emptied && recognisedBlocks_[c] == 0) mayBeUncounted = true;
      lowestTaken = std::min(lowestTaken, emptied ? 0 : m.blocks - 1);
      std::pair<int, int> run{m.topRun, c};
      for (auto& slot : sc.longestRuns)
        if (run.first > slot.first) std::swap(run, slot);
    }
    const int cap = mayBeUncounted ? 1 : kNoBlocks;
    sc.lowest = std::min({least, lowestTaken, cap});
    for (int c = 0; c < n; ++c) {
      const ColumnMeasures& m = measures_[c];
      if (m.count == 0) continue;
      if (m.topRun >= kFullSuitRun) sc.fullAlone |= 1u << c;
      for (int d = 0; d < n && m.topRun > 0; ++d)
        if (Completes(m.topRun, {m.runRank, m.runSuit}, measures_[d])) {
          sc.partners[c] |= 1u << d;
          sc.completing |= 1u << c;
        }
    }
    if (bar.uncovers == 0) {
      // Against a bar that uncovers nothing, a last step that uncovers nothing must tie or beat
      // it on the run at its destination (a joined run or an empty column now), and then on the
      // run its source keeps. With a card uncovered the sequence outranks it anyway.
      bool anyEmpty = false;
      for (int d = 0; d < n; ++d) anyEmpty = anyEmpty || measures_[d].count == 0;
      auto now = [this](int d) -> const ColumnMeasures& { return measures_[d]; };
      for (int c = 0; c < n; ++c) {
        const ColumnMeasures& m = measures_[c];
        if (m.count == 0) continue;
        if (m.topRun > 0 && (m.runOnFaceless || RunMayPass(m, c, anyEmpty, now)))
          sc.runs[0] |= 1u << c;
        if (m.topRun == 1 && board_.useFreeCell &&
            (m.topOnFaceless || PassesByRuns(1, m.secondRun)))
          sc.tops[0] |= 1u << c;
      }
      return;
    }
    for (int c = 0; c < n; ++c) {
      const ColumnMeasures& m = measures_[c];
      if (m.count == 0) continue;
      const int others = std::min({c == leastColumn ? second : least, lowestTaken, cap});
      if (m.topRun > 0) {
        const int keeps = m.count == m.topRun ? 0 : m.blocks - 1;
        if (ScreenPasses(LeafFloor(c, keeps, others), m.runRank)) {
          sc.runs[1] |= 1u << c;
          if (m.runOnFaceless) sc.runs[0] |= 1u << c;
        }
      }
      if (m.topRun == 1 && board_.useFreeCell) {
        const int keeps = m.count == 1 ? 0 : m.blocks - 1;
        if (ScreenPasses(LeafFloor(c, keeps, others), m.topRank)) {
          sc.tops[1] |= 1u << c;
          if (m.topOnFaceless) sc.tops[0] |= 1u << c;
        }
      }
    }
  }

  // Against a bar that uncovers nothing: whether the top run of column c (measured m) may
  // tie or beat it on the runs, joined to a column of `at` or moved into an empty column.
  template <class At>
  bool RunMayPass(const ColumnMeasures& m, int c, bool anyEmpty, const At& at) const {
    const int n = columnCount_;
    if (anyEmpty && m.count > m.topRun && m.topRun <= kMaxFaceUpInColumn &&
        PassesByRuns(m.topRun, m.secondRun))
      return true;
    for (int d = 0; d < n; ++d)
      if (d != c && Joins(m, at(d)) && PassesByRuns(m.topRun + at(d).topRun, m.secondRun))
        return true;
    return false;
  }

  // RunMayPass for the destinations `joins` (the columns of `at` the run joins) alone.
  template <class At>
  bool RunMayPassOnto(const ColumnMeasures& m, bool anyEmpty, unsigned joins, const At& at) const {
    if (anyEmpty && m.count > m.topRun && m.topRun <= kMaxFaceUpInColumn &&
        PassesByRuns(m.topRun, m.secondRun))
      return true;
    for (; joins != 0; joins &= joins - 1)
      if (PassesByRuns(m.topRun + at(std::countr_zero(joins)).topRun, m.secondRun)) return true;
    return false;
  }

  // The columns of `at` (but c) that the top run of a column c measured m joins on its suit.
  template <class At>
  unsigned JoinsOf(int c, const ColumnMeasures& m, const At& at) const {
    unsigned joins = 0;
    for (int d = 0; d < columnCount_; ++d)
      if (d != c && Joins(m, at(d))) joins |= 1u << d;
    return joins;
  }

  // Whether the top run of a column measured m goes onto a column measured `onto` on its own
  // suit.
  static bool Joins(const ColumnMeasures& m, const ColumnMeasures& onto) {
    return onto.count > 0 && onto.topRank == m.runRank + 1 && onto.topSuit == m.runSuit;
  }

  // Against a bar that uncovers nothing: whether a last step that uncovers nothing, with this
  // run at its destination and this run kept at its source, may tie or beat it.
  bool PassesByRuns(int targetRunAfter, int sourceRunAfter) const {
    const Step& bar = leafScreen_.bar;
    return targetRunAfter > bar.targetRunAfter ||
           (targetRunAfter == bar.targetRunAfter && sourceRunAfter >= bar.sourceRunAfter);
  }

  // Whether `moved` cards, the lowest `bottom`, complete a full suit on a column measured `onto`.
  static bool Completes(int moved, Face bottom, const ColumnMeasures& onto) {
    return onto.count > 0 && onto.topRank == bottom.rank + 1 && onto.topSuit == bottom.suit &&
           moved + onto.topRun >= kFullSuitRun;
  }

  // The fewest blocks after a last step from column c that leaves `keeps` blocks there, at
  // least, when the other columns have at least `others`.
  int LeafFloor(int c, int keeps, int others) const {
    return Counted(c, keeps) ? std::min(others, keeps) : others;
  }

  // Whether a last step that uncovers a card, with at least this many fewest blocks and this
  // moved card, may tie or beat the screen's bar on those two.
  bool ScreenPasses(int floor, int rank) const {
    const LeafScreen& sc = leafScreen_;
    return floor < sc.bar.minBlocks || (floor == sc.bar.minBlocks && rank >= sc.bar.movedCard.rank);
  }

  // The screen for one step of the current node, given the measures of the two piles it
  // changes and the cells after it. Empty when a last step of the leaf node after it may
  // complete a suit; otherwise the columns from which a last step may outrank the bar (the
  // changed piles judged against the lower bound for any column), and whether a cell's card
  // may.
  struct ScreenResult {
    bool mayCompleteSuit = false;
    unsigned columns = 0;
    bool cells = false;
  };

  ScreenResult ScreenLeaf(const CandidateMove& move, const Step& step, const Step& bar,
                          const ColumnMeasures& sourceAfter, const ColumnMeasures& targetAfter,
                          const Cells& cells) const {
    LeafScreen& sc = leafScreen_;
    if (!sc.ready || sc.bar.uncovers != bar.uncovers || sc.bar.minBlocks != bar.minBlocks ||
        sc.bar.movedCard.rank != bar.movedCard.rank ||
        sc.bar.targetRunAfter != bar.targetRunAfter || sc.bar.sourceRunAfter != bar.sourceRunAfter)
      PrepareLeafScreen(bar);
    ScreenResult result;
    const int n = columnCount_;
    const int s = move.fromPile;
    const int t = move.toPile;
    unsigned changed = 0;
    if (s >= 0) changed |= 1u << s;
    if (t >= 0) changed |= 1u << t;
    auto after = [&](int c) -> const ColumnMeasures& {
      return c == s ? sourceAfter : c == t ? targetAfter : measures_[c];
    };
    // A completed suit: a full suit's run, or a run (a cell card: one of one card) and a top
    // run that make one together. Among the columns the step leaves alone, the pairs are known;
    // the changed piles and the cells are looked at when the longest top run allows.
    if (((sc.fullAlone & ~changed) != 0)) {
      result.mayCompleteSuit = true;
      return result;
    }
    for (unsigned sources = sc.completing & ~changed; sources != 0; sources &= sources - 1) {
      if ((sc.partners[std::countr_zero(sources)] & ~changed) != 0) {
        result.mayCompleteSuit = true;
        return result;
      }
    }
    int longest = 0;
    for (const auto& [run, c] : sc.longestRuns) {
      if (c < 0) break;
      if (changed >> c & 1u) continue;
      longest = run;
      break;
    }
    for (int c : {s, t})
      if (c >= 0) longest = std::max(longest, after(c).topRun);
    auto anyCompleted = [&](int moved, Face bottom, int except) {
      for (int d = 0; d < n; ++d)
        if (d != except && Completes(moved, bottom, after(d))) return true;
      return false;
    };
    for (int c : {s, t}) {
      if (c < 0) continue;
      const ColumnMeasures& m = after(c);
      if (m.count == 0 || m.topRun + longest < kFullSuitRun) continue;
      if (m.topRun >= kFullSuitRun || anyCompleted(m.topRun, {m.runRank, m.runSuit}, c)) {
        result.mayCompleteSuit = true;
        return result;
      }
      for (int d = 0; d < n; ++d) {  // a run of another column onto this one
        const ColumnMeasures& dm = after(d);
        if (d != c && dm.topRun > 0 && Completes(dm.topRun, {dm.runRank, dm.runSuit}, m)) {
          result.mayCompleteSuit = true;
          return result;
        }
      }
    }
    for (const Card& cell : cells) {
      if (IsFaceRank(cell.rank) && 1 + longest >= kFullSuitRun &&
          anyCompleted(1, {cell.rank, cell.suit}, -1)) {
        result.mayCompleteSuit = true;
        return result;
      }
    }
    const int carried = step.uncovers != 0 ? 1 : 0;
    if (bar.uncovers == 0) {
      // Every last step after a card uncovered outranks this bar.
      if (carried != 0) {
        result.mayCompleteSuit = true;
        return result;
      }
      result.columns = (sc.runs[0] | sc.tops[0]) & ~changed;
      bool anyEmpty = (sc.emptyColumns & ~changed) != 0;
      for (int c : {s, t}) anyEmpty = anyEmpty || (c >= 0 && after(c).count == 0);
      // The columns whose top card a run with this lowest card joins: from the screen's tables
      // for the columns left alone, looked at for the changed piles.
      auto joinsOf = [&](int c, const ColumnMeasures& m) {
        if (!IsKnownFace(m.runRank, m.runSuit) || m.runRank >= kRankKing)
          return JoinsOf(c, m, after);
        unsigned joins = sc.topsAt[m.runSuit][m.runRank + 1] & ~changed;
        for (int e : {s, t})
          if (e >= 0 && e != c && Joins(m, after(e))) joins |= 1u << e;
        return joins;
      };
      for (int c : {s, t}) {  // the changed piles as sources ...
        if (c < 0) continue;
        const ColumnMeasures& m = after(c);
        if (m.count == 0) continue;
        if ((m.topRun > 0 &&
             (m.runOnFaceless || RunMayPassOnto(m, anyEmpty, joinsOf(c, m), after))) ||
            (m.topRun == 1 && board_.useFreeCell &&
             (m.topOnFaceless || PassesByRuns(1, m.secondRun))))
          result.columns |= 1u << c;
      }
      for (int d : {s, t}) {  // ... and as destinations
        if (d < 0) continue;
        const ColumnMeasures& dm = after(d);
        unsigned sources = 0;
        if (dm.count == 0 || !IsKnownFace(dm.topRank, dm.topSuit)) {
          for (int c = 0; c < n; ++c) sources |= 1u << c;
        } else {
          sources = sc.runsOnto[dm.topSuit][dm.topRank] & ~changed;
          for (int e : {s, t})
            if (e >= 0) sources |= 1u << e;
        }
        sources &= ~(1u << d);
        for (; sources != 0; sources &= sources - 1) {
          const int c = std::countr_zero(sources);
          const ColumnMeasures& m = after(c);
          if (m.topRun == 0) continue;
          const bool passes = dm.count == 0
                                  ? m.count > m.topRun && m.topRun <= kMaxFaceUpInColumn &&
                                        PassesByRuns(m.topRun, m.secondRun)
                                  : Joins(m, dm) && PassesByRuns(m.topRun + dm.topRun, m.secondRun);
          if (passes) result.columns |= 1u << c;
        }
      }
      for (int k = 0; k < kCellCount && !result.cells; ++k) {  // a cell's card, as a run of one
        const Card& cell = cells[k];
        if (!IsFaceRank(cell.rank) || CellPile(k) == t) continue;
        ColumnMeasures card;
        card.count = 2;  // as a run on a card of its column, so that it may go into an empty one
        card.topRun = 1;
        card.runRank = cell.rank;
        card.runSuit = cell.suit;
        result.cells = RunMayPassOnto(card, anyEmpty, joinsOf(-1, card), after);
      }
      return result;
    }
    result.columns = (sc.runs[carried] | sc.tops[carried]) & ~changed;
    // The changed piles and the cells against the lower bound for any column.
    auto passes = [&](bool uncovers, int c, int keeps, int rank) {
      return uncovers && ScreenPasses(LeafFloor(c, keeps, sc.lowest), rank);
    };
    for (int c : {s, t}) {
      if (c < 0) continue;
      const ColumnMeasures& m = after(c);
      if (m.count == 0) continue;
      if ((m.topRun > 0 && passes(carried != 0 || m.runOnFaceless, c,
                                  m.count == m.topRun ? 0 : m.blocks - 1, m.runRank)) ||
          (m.topRun == 1 && board_.useFreeCell &&
           passes(carried != 0 || m.topOnFaceless, c, m.count == 1 ? 0 : m.blocks - 1, m.topRank)))
        result.columns |= 1u << c;
    }
    for (const Card& cell : cells)
      result.cells = result.cells ||
                     (IsFaceRank(cell.rank) && carried != 0 && ScreenPasses(sc.lowest, cell.rank));
    return result;
  }

  // The card under the top run of column c, when it has a face: the top card of the run under
  // the top run.
  const Card* CardUnderTopRun(int c) const {
    const ColumnMeasures& m = measures_[c];
    const int start = m.count - m.topRun;
    if (m.topRun == 0 || start == 0 || IsFaceless(cols_[c][start - 1])) return nullptr;
    return &cols_[c][start - 1];
  }

  // The length of the run under the top two runs of column c.
  int RunUnderSecond(int c) const {
    const ColumnMeasures& m = measures_[c];
    return TopRunLengthOf(&cols_[c][0], m.count - m.topRun - m.secondRun);
  }

  // What two steps from the current board can make of runs: whether a last step may complete a
  // suit, the longest run it may leave at its destination and, against a bar that uncovers no
  // card (`tie`), whether a last step that does not uncover one either may leave a run as long
  // as the bar's and then tie or beat it (on the run its source keeps, then the fewest blocks,
  // at least `fewestBlocks`, then the moved card). The run at the destination is made of at most
  // three pieces there now: top runs, cells' cards, and at most one piece the step before shows
  // (the run under the top run it takes, or a top run without the top card it puts into a
  // cell); three pieces need that step to join two of them, so a piece it shows joins only the
  // run it took to show it. The last step moves the upper pieces onto the lower ones, or all of
  // them into an empty column.
  struct TwoStepRuns {
    bool completesSuit = false;
    int longest = 0;
    bool tieMayOutrank = false;
  };

  // The longest run is looked for only when `longest` is asked or there is a `tie`; the run
  // under a top run is shown only in the columns of `takable`; a last step may move a run into
  // an empty column only when `intoEmpty`.
  TwoStepRuns MeasureTwoStepRuns(bool longest, const Step* tie, int fewestBlocks, unsigned takable,
                                 bool intoEmpty) const {
    struct Piece {
      int top;
      int lowest;
      int kept;    // the run under it in its column (a cell: none)
      int column;  // -1: a cell's card
      bool shown;
      bool underTopRun;
    };
    constexpr int kMostPieces = 3 * kColumnSlots + kCellCount;
    std::array<Piece, kMostPieces> pieces;  // the first `count` are set
    int count = 0;
    // By suit and the rank of the lowest card: bit sets of piece numbers.
    std::array<std::array<std::uint64_t, kRankKing + 1>, kSuitClubs + 1> byLowest{};
    static_assert(kMostPieces <= 64);
    auto add = [&](int suit, const Piece& piece) {
      pieces[static_cast<std::size_t>(count)] = piece;
      byLowest[static_cast<std::size_t>(suit)][static_cast<std::size_t>(piece.lowest)] |=
          std::uint64_t{1} << count;
      ++count;
    };
    for (int c = 0; c < columnCount_; ++c) {
      const ColumnMeasures& m = measures_[c];
      if (m.topRun == 0) continue;
      add(m.runSuit, {m.topRank, m.runRank, m.secondRun, c, false, false});
      if (m.topRun >= 2) add(m.runSuit, {m.topRank + 1, m.runRank, m.secondRun, c, true, false});
      const Card* u = CardUnderTopRun(c);
      if (u == nullptr || (takable >> c & 1u) == 0) continue;
      const int third = tie != nullptr ? RunUnderSecond(c) : 0;
      add(u->suit, {u->rank, u->rank + m.secondRun - 1, third, c, true, true});
    }
    for (const Card& cell : cells_)
      if (IsFaceRank(cell.rank)) add(cell.suit, {cell.rank, cell.rank, 0, -1, false, false});

    TwoStepRuns runs;
    // A run made of `chain` (the lowest piece first) at a last step's destination.
    auto note = [&](std::initializer_list<const Piece*> chain) {
      const int lowest = (*chain.begin())->lowest;
      const int top = (*(chain.end() - 1))->top;
      const int length = lowest - top + 1;
      runs.completesSuit = runs.completesSuit || (lowest == kRankKing && top == kRankAce);
      // The last step joins pieces, or moves them all into an empty column.
      if (chain.size() == 1 && !intoEmpty) return;
      runs.longest = std::max(runs.longest, length);
      if (tie == nullptr || length != tie->targetRunAfter || runs.tieMayOutrank) return;
      for (const Piece* moved : chain) {  // the lowest piece the last step moves
        if (moved == *chain.begin() && !intoEmpty) continue;
        if (moved->kept != tie->sourceRunAfter) {
          runs.tieMayOutrank = runs.tieMayOutrank || moved->kept > tie->sourceRunAfter;
        } else if (fewestBlocks != tie->minBlocks) {
          runs.tieMayOutrank = runs.tieMayOutrank || fewestBlocks < tie->minBlocks;
        } else {
          runs.tieMayOutrank = runs.tieMayOutrank || moved->lowest > tie->movedCard.rank;
        }
      }
    };
    auto below = [&](int suit, int top) -> std::uint64_t {
      return top > kRankAce
                 ? byLowest[static_cast<std::size_t>(suit)][static_cast<std::size_t>(top - 1)]
                 : 0;
    };
    // Three pieces with a shown one: the run taken to show it is among the other two.
    auto threeAllowed = [&](const Piece& a, const Piece& b, const Piece& c) {
      if (a.shown + b.shown + c.shown > 1) return false;
      const Piece* shown = a.shown ? &a : b.shown ? &b : c.shown ? &c : nullptr;
      if (shown == nullptr) return true;
      if (!shown->underTopRun) return false;
      auto isTopRunOf = [&](const Piece& p) { return !p.shown && p.column == shown->column; };
      return isTopRunOf(a) || isTopRunOf(b) || isTopRunOf(c);
    };
    const bool all = longest || tie != nullptr;
    for (int suit = 0; suit <= kSuitClubs; ++suit) {
      for (int lowest = all ? kRankAce : kRankKing; lowest <= kRankKing; ++lowest) {
        for (std::uint64_t first =
                 byLowest[static_cast<std::size_t>(suit)][static_cast<std::size_t>(lowest)];
             first != 0; first &= first - 1) {
          const Piece& a = pieces[static_cast<std::size_t>(std::countr_zero(first))];
          note({&a});
          for (std::uint64_t second = below(suit, a.top); second != 0; second &= second - 1) {
            const Piece& b = pieces[static_cast<std::size_t>(std::countr_zero(second))];
            if (a.shown && b.shown) continue;
            note({&a, &b});
            for (std::uint64_t third = below(suit, b.top); third != 0; third &= third - 1) {
              const Piece& c = pieces[static_cast<std::size_t>(std::countr_zero(third))];
              if (threeAllowed(a, b, c)) note({&a, &b, &c});
            }
          }
        }
      }
    }
    return runs;
  }

  // False when the current node, one level above the leaves, can find nothing that matters to
  // its caller: no sequence through it completes a suit, and no last step can be accepted or,
  // given a bar, outrank it. Then, as for a single step in LeafMayMatter, the node need not
  // generate its steps: without a bar it would find nothing; with one, nothing its caller uses.
  // Judged from the board as it is, for every step of the node and every last step after it
  // together, from what two steps can change: the runs they can make (MeasureTwoStepRuns), the
  // columns they can empty, the cards they can uncover, and the blocks they can take, one at
  // most from the column each takes from. For a bar that uncovers a card, a last step that ties
  // it on the fewest blocks must tie or beat it on what follows (the moved card, the runs at
  // its destination and source, the hidden cards) with a card it may move to a place of its
  // suit. True for a bar that does not land on its own suit.
  bool LeafParentMayMatter(const Step* barOrNone) const {
    const int n = columnCount_;
    for (int c = 0; c < n; ++c) {
      const ColumnMeasures& m = measures_[c];
      if (m.topRun > 0 &&
          (!IsKnownFace(m.runRank, m.runSuit) || !IsKnownFace(m.topRank, m.topSuit)))
        return true;
      const Card* u = CardUnderTopRun(c);
      if (u != nullptr && (!IsKnownFace(u->rank, u->suit) || u->rank + m.secondRun - 1 > kRankKing))
        return true;
    }
    for (const Card& cell : cells_)
      if (IsFaceRank(cell.rank) && !IsKnownFace(cell.rank, cell.suit)) return true;
    // The columns whose top run a step may take now: onto a column's top card one rank above
    // its lowest, into an empty column (`intoEmpty`), or alone into a cell.
    std::array<int, kRankKing + 2> topsNow{};  // columns by the rank of their top card
    bool anyEmptyTarget = false;
    int openCells = 0;
    for (const Card& cell : cells_) openCells += cell.rank == kRankPlaceholder ? 1 : 0;
    if (!board_.useFreeCell) openCells = 0;
    const bool cellOpen = openCells > 0;
    for (int c = 0; c < n; ++c) {
      const ColumnMeasures& m = measures_[c];
      if (m.count == 0) {
        anyEmptyTarget = anyEmptyTarget || AllowedAfter(c, true);
      } else if (IsFaceRank(m.topRank)) {
        ++topsNow[static_cast<std::size_t>(m.topRank)];
      }
    }
    auto takableNow = [&](bool intoEmpty) {
      unsigned takable = 0;
      for (int c = 0; c < n; ++c) {
        const ColumnMeasures& m = measures_[c];
        if (m.topRun == 0) continue;
        if ((m.topRun == 1 && cellOpen) || (intoEmpty && m.count > m.topRun) ||
            (m.runRank < kRankKing && topsNow[static_cast<std::size_t>(m.runRank + 1)] > 0))
          takable |= 1u << c;
      }
      return takable;
    };
    if (MeasureTwoStepRuns(false, nullptr, 0, takableNow(anyEmptyTarget), true).completesSuit)
      return true;

    // The improving search accepts a last step that does not complete a suit only when as many
    // columns as the recognised board's are empty after it. A step empties at most the column
    // it takes from, and gains an empty column only when what it moves goes onto a card or alone
    // into a cell, not into another empty column (where a King's run must go): a column whose
    // cards are its top run, in one step (`wholeRuns`), or in two (`twoSteps`): its top run and
    // then the run under it, or a run of two card by card into the cells.
    auto goesWithoutFilling = [&](int lowestRank, int length) {
      return lowestRank < kRankKing || (length == 1 && cellOpen);
    };
    int wholeRuns = 0;
    int wholeRun = -1;  // one of them
    bool twoSteps = false;
    bool secondEmpties = false;  // a column emptied by taking the run under its top run
    for (int c = 0; c < n; ++c) {
      const ColumnMeasures& m = measures_[c];
      if (m.count == 0 || m.topRun == 0) continue;
      if (m.count == m.topRun && goesWithoutFilling(m.runRank, m.topRun)) {
        ++wholeRuns;
        wholeRun = c;
      }
      twoSteps = twoSteps || (m.count == 2 && m.topRun == 2 && openCells >= 2);
      if (m.secondRun > 0 && m.count == m.topRun + m.secondRun) {
        const Card* u = CardUnderTopRun(c);
        const bool secondGoes = goesWithoutFilling(u->rank + m.secondRun - 1, m.secondRun);
        secondEmpties = secondEmpties || secondGoes;
        twoSteps = twoSteps || (secondGoes && goesWithoutFilling(m.runRank, m.topRun));
      }
    }
    const int mostEmpty = empty_ + (wholeRuns >= 2 ? 2 : wholeRuns == 1 || twoSteps ? 1 : 0);
    if (improve_ && mostEmpty < rules_.rootEmpty) return false;
    // The sequence search that uncovers accepts a last step only when the sequence uncovers a
    // card: one under at most two runs of a column.
    const bool carried = !path_.empty() && path_.back().uncovers != 0;
    bool uncoverable = carried;
    for (int c = 0; c < n && !uncoverable; ++c) {
      const ColumnMeasures& m = measures_[c];
      uncoverable = m.topRun > 0 && m.facelessUnderRuns && m.runCount <= 2;
    }
    if (!improve_ && board_.uncoverOnly && !uncoverable) return false;
    if (barOrNone == nullptr) return true;
    const Step& bar = *barOrNone;
    // ... so a sequence that fills an empty column only when there is one more, or the other
    // step empties one (a step into an empty column never empties its own): a column whose
    // cards are its top run, or the run under the top run the filling step took; and when the
    // one column that may be emptied without filling another must be, a column left out of the
    // count when empty leaves it.
    const bool fillsAccepted = !improve_ || empty_ - 1 >= rules_.rootEmpty ||
                               (empty_ >= rules_.rootEmpty && (wholeRuns > 0 || secondEmpties));
    const unsigned takable = takableNow(anyEmptyTarget && fillsAccepted);
    const unsigned takableElsewhere = takableNow(false);  // not into an empty column
    const int leaves = improve_ && mostEmpty == rules_.rootEmpty && wholeRuns == 1 && !twoSteps &&
                               recognisedBlocks_[wholeRun] == 0
                           ? wholeRun
                           : -1;

    if (bar.sameSuit != 1) return true;
    if (bar.uncovers == 0) {
      // Any last step that uncovers a card outranks this bar; one that does not must tie or
      // beat it on the run at its destination.
      if (uncoverable) return true;
      // The fewest blocks after two steps: a column loses at most one a step, and one left out
      // of the count when empty counts one at least.
      int fewestBlocks = kNoBlocks;
      for (int c = 0; c < n; ++c) {
        const ColumnMeasures& m = measures_[c];
        if (m.count == 0 && !Counted(c, 0)) {
          if (AllowedAfter(c, true) && fillsAccepted) fewestBlocks = std::min(fewestBlocks, 1);
          continue;
        }
        if (!Counted(c, m.blocks)) continue;
        int drops = std::min(m.runCount, 2);
        if (recognisedBlocks_[c] == 0) drops = std::min(drops, m.blocks - 1);
        fewestBlocks = std::min(fewestBlocks, m.blocks - drops);
      }
      // A lone card into a cell leaves a run of one.
      if (bar.targetRunAfter <= 1) return true;
      // A run goes into an empty column there now or emptied by the step before.
      const bool intoEmpty = fillsAccepted && (anyEmptyTarget || wholeRuns > 0);
      const TwoStepRuns runs = MeasureTwoStepRuns(true, &bar, fewestBlocks, takable, intoEmpty);
      if (runs.longest != bar.targetRunAfter) return runs.longest > bar.targetRunAfter;
      return runs.tieMayOutrank;
    }
    if (bar.uncovers != 1) return true;
    if (!uncoverable) return false;  // every last step then loses on that

    const int b = bar.minBlocks;
    // The card under a top run, with a face, when a step may take that run now.
    std::array<const Card*, kColumnSlots> under{};
    unsigned emptyNow = 0;   // empty columns a step may go into
    unsigned emptiable = 0;  // columns a step may empty that a step may then go into
    unsigned atBar = 0;      // counted columns with the bar's blocks
    int least = kNoBlocks;   // of the counted columns
    // Whether a column left out of the count (empty now, or emptied by a step) may be filled
    // and then holds one block.
    bool mayFillUncounted = false;
    for (int c = 0; c < n; ++c) {
      const ColumnMeasures& m = measures_[c];
      if (recognisedBlocks_[c] == 0 && AllowedAfter(c, true) &&
          (m.count == 0 || m.count == m.topRun) && fillsAccepted)
        mayFillUncounted = true;
      if (Counted(c, m.blocks) && c != leaves) {
        least = std::min(least, m.blocks);
        if (m.blocks == b) atBar |= 1u << c;
      }
      if (m.count == 0) {
        if (AllowedAfter(c, true)) emptyNow |= 1u << c;
        continue;
      }
      if (m.topRun == 0) continue;
      if (m.count == m.topRun && AllowedAfter(c, true)) emptiable |= 1u << c;
      if ((takable >> c & 1u) != 0) under[static_cast<std::size_t>(c)] = CardUnderTopRun(c);
    }
    if (least < b || (mayFillUncounted && b >= 2)) return true;

    // A last step with the bar's fewest blocks, by bounds on what the ranking reads next: it may
    // outrank the bar only when these do not lose to the bar's.
    auto tiesOrBeats = [&](int rank, int mostTargetRun, int mostSourceRun, int fewestTargetRun,
                           int fewestSourceHidden, int fewestTargetHidden) {
      Step q;
      q.uncovers = bar.uncovers;
      q.minBlocks = bar.minBlocks;
      q.movedCard.rank = rank;
      q.targetRunAfter = mostTargetRun;
      q.sourceRunAfter = mostSourceRun;
      q.targetRunBefore = fewestTargetRun;
      q.sourceHidden = fewestSourceHidden;
      q.targetHidden = fewestTargetHidden;
      return CompareTiedSteps(q, bar) > 0;
    };
    // Where a run may join after the step before, on a card of this suit and rank: the longest
    // and the shortest run there and the fewest hidden cards under it (`longest` -1: nowhere).
    struct Join {
      int longest = -1;
      int shortest = kNoBlocks;
      int fewestHidden = kNoBlocks;
      void Note(int most, int least, int hidden) {
        longest = std::max(longest, most);
        shortest = std::min(shortest, least);
        fewestHidden = std::min(fewestHidden, hidden);
      }
    };
    // The cards shown after the step before: after any step; after a step that joins a run to
    // another column's (kJoining: the top cards now, and the card under the run it took); after
    // the step that takes the top run of column `taken` (kTaking), before a last step that takes
    // the run under it (kTakingTwice).
    struct Shown {
      enum Kind { kAfterAnyStep, kJoining, kTaking, kTakingTwice } kind;
      int taken = -1;
    };
    // The longest top run of a column but `except` that a run with this lowest card joins.
    auto longestOnto = [&](int rank, int suit, int except) {
      int longest = 0;
      for (int z = 0; z < n; ++z) {
        const ColumnMeasures& zm = measures_[z];
        if (z != except && zm.topRun > 0 && zm.topRank == rank + 1 && zm.topSuit == suit)
          longest = std::max(longest, zm.topRun);
      }
      return longest;
    };
    // Shown after any step: a top card (whose run a step may have moved and joined to another
    // column's, over that column's cards), the card under a top run, the card under a top card
    // that a step put into a cell, and a cell's card that a step put on a column. After taking a
    // top run, its top card lies over another column's cards, and the card under it shows.
    auto joinAt = [&](Shown shown, int suit, int rank) {
      Join join;
      for (int y = 0; y < n; ++y) {
        const ColumnMeasures& ym = measures_[y];
        if (ym.topRun == 0) continue;
        const bool top = ym.topRank == rank && ym.topSuit == suit;
        const Card* u = under[static_cast<std::size_t>(y)];
        const bool below = u != nullptr && u->rank == rank && u->suit == suit;
        if (y == shown.taken) {
          if (top) join.Note(ym.topRun + longestOnto(ym.runRank, ym.runSuit, y), ym.topRun, 0);
          if (below && shown.kind == Shown::kTaking)
            join.Note(ym.secondRun, ym.secondRun, ym.hidden);
        } else if (shown.kind != Shown::kAfterAnyStep) {
          if (top) join.Note(ym.topRun, ym.topRun, ym.hidden);
          if (below && shown.kind == Shown::kJoining)
            join.Note(ym.secondRun, ym.secondRun, ym.hidden);
        } else {
          if (top) join.Note(ym.topRun + longestOnto(ym.runRank, ym.runSuit, y), ym.topRun, 0);
          if (below) join.Note(ym.secondRun, ym.secondRun, ym.hidden);
          if (ym.topRun >= 2 && cellOpen && ym.topRank + 1 == rank && ym.topSuit == suit)
            join.Note(ym.topRun - 1, ym.topRun - 1, ym.hidden);
        }
      }
      if (shown.kind == Shown::kAfterAnyStep)
        for (const Card& cell : cells_)
          if (IsFaceRank(cell.rank) && cell.rank == rank && cell.suit == suit)
            join.Note(1 + longestOnto(cell.rank, cell.suit, -1), 1, 0);
      return join;
    };
    // A piece: its lowest card, how many cards move, and how many more the step before may
    // join to it; bounds on the run its source keeps and on the source's hidden cards; whether
    // it may go alone into a cell; from a cell.
    struct Piece {
      int rank = 0;
      int suit = 0;
      int moved = 0;
      int joined = 0;
      int mostSourceRun = 0;
      int fewestSourceHidden = 0;
      bool alone = false;
      bool fromCell = false;
      bool uncovers = false;  // taking it uncovers a card
    };
    // Whether a last step moving the piece to a place of its suit may tie or beat the bar:
    // onto a card `shown` one rank above (when the step before joined cards to the piece, one
    // shown after that step: `shownNow`), into an empty column (`intoEmpty`, for a column's
    // run; `cellIntoEmpty` for a cell's card), or alone into a cell; it must uncover a card
    // itself when nothing before it did (`mustUncover`).
    auto placeMayTie = [&](const Piece& p, Shown shown, Shown shownNow, bool intoEmpty,
                           bool cellIntoEmpty, bool mustUncover) {
      if (p.rank < bar.movedCard.rank || (mustUncover && !p.uncovers)) return false;
      if (p.rank < kRankKing) {
        const Join joins = joinAt(shown, p.suit, p.rank + 1);
        const Join joinsNow = p.joined > 0 ? joinAt(shownNow, p.suit, p.rank + 1) : Join{};
        for (const auto& [join, moved] :
             {std::pair{joins, p.moved}, std::pair{joinsNow, p.moved + p.joined}}) {
          if (join.longest >= 0 &&
              tiesOrBeats(p.rank, moved + join.longest, p.mostSourceRun, join.shortest,
                          p.fewestSourceHidden, join.fewestHidden))
            return true;
        }
      }
      if ((p.fromCell ? cellIntoEmpty : intoEmpty) && fillsAccepted &&
          tiesOrBeats(p.rank, p.moved + p.joined, p.mostSourceRun, 0, p.fewestSourceHidden, 0))
        return true;
      return p.alone && cellOpen &&
             tiesOrBeats(p.rank, 1, p.mostSourceRun, 0, p.fewestSourceHidden, 0);
    };
    // The longest run that may join a column's top run from another column or a cell.
    auto joinOnto = [&](int c) {
      const ColumnMeasures& m = measures_[c];
      int longest = 0;
      for (int y = 0; y < n; ++y) {
        const ColumnMeasures& ym = measures_[y];
        if (y != c && ym.topRun > 0 && ym.runRank + 1 == m.topRank && ym.runSuit == m.topSuit)
          longest = std::max(longest, ym.topRun);
      }
      for (const Card& cell : cells_)
        if (IsFaceRank(cell.rank) && cell.rank + 1 == m.topRank && cell.suit == m.topSuit)
          longest = std::max(longest, 1);
      return longest;
    };
    auto columnPiece = [&](int c, int joined) {
      const ColumnMeasures& m = measures_[c];
      return Piece{m.runRank, m.runSuit,     m.topRun, joined,         m.secondRun,
                   m.hidden,  m.topRun == 1, false,    m.runOnFaceless};
    };
    // The run under the top run of column c, whose top card is u, once a step took that top
    // run.
    auto secondPiece = [&](int c, const Card& u) {
      const ColumnMeasures& m = measures_[c];
      const int kept = RunUnderSecond(c);
      return Piece{u.rank + m.secondRun - 1,
                   u.suit,
                   m.secondRun,
                   0,
                   kept,
                   m.hidden,
                   m.secondRun == 1,
                   false,
                   m.runCount == 2 && m.facelessUnderRuns};
    };
    auto cellPiece = [](const Card& cell) {
      return Piece{cell.rank, cell.suit, 1, 0, 0, 0, false, true, false};
    };
    // The columns that may show a card of each rank after a step, and the ranks of the cells'
    // cards, for movable.
    std::array<int, kRankKing + 2> columnsShowing{};
    for (int y = 0; y < n; ++y) {
      const ColumnMeasures& ym = measures_[y];
      if (ym.topRun == 0) continue;
      unsigned ranks = 1u << ym.topRank;
      if (const Card* u = under[static_cast<std::size_t>(y)]) ranks |= 1u << u->rank;
      if (ym.topRun >= 2 && cellOpen) ranks |= 1u << (ym.topRank + 1);
      for (; ranks != 0; ranks &= ranks - 1) ++columnsShowing[std::countr_zero(ranks)];
    }
    int shownFromCells = 0;  // bit set of ranks
    for (const Card& cell : cells_)
      if (IsFaceRank(cell.rank)) shownFromCells |= 1 << cell.rank;
    const Shown afterAny{Shown::kAfterAnyStep};
    const Shown joining{Shown::kJoining};
    const unsigned emptyAfterAny = emptyNow | emptiable;
    // A last step after any step must uncover a card itself when the sequence has not and no
    // top run lies on a face-down or closed card for the step before to take.
    bool anyImmediate = false;
    for (int c = 0; c < n; ++c)
      anyImmediate = anyImmediate || (measures_[c].topRun > 0 && measures_[c].runOnFaceless);
    const bool anyStepMustUncover = !carried && !anyImmediate;

    // Whether, after a step that takes the top run of column c (which then has the bar's
    // blocks), a last step may tie or beat the bar. The cards that step moved stay where it put
    // them; a run goes into the first empty column it may, which must not be c, and only when
    // the sequence may fill an empty column (`mayFill`).
    auto afterTaking = [&](int c, bool mayFill) {
      if ((takable >> c & 1u) == 0) return false;
      const ColumnMeasures& cm = measures_[c];
      const bool emptied = cm.count == cm.topRun;
      const bool cIsDestination = emptied && AllowedAfter(c, true);
      const bool intoEmpty =
          mayFill && emptyNow != 0 && (!cIsDestination || std::countr_zero(emptyNow) < c);
      const bool cellIntoEmpty = mayFill && emptyNow != 0;
      const bool mustUncover = !carried && !cm.runOnFaceless;  // unless that step uncovered one
      const Shown taking{Shown::kTaking, c};
      for (int x = 0; x < n; ++x) {
        const ColumnMeasures& m = measures_[x];
        if (x == c || m.topRun == 0) continue;
        const bool takes = m.topRank == cm.runRank + 1 && m.topSuit == cm.runSuit;
        if (placeMayTie(columnPiece(x, takes ? cm.topRun : 0), taking, taking, intoEmpty,
                        cellIntoEmpty, mustUncover))
          return true;
      }
      for (const Card& cell : cells_)
        if (IsFaceRank(cell.rank) &&
            placeMayTie(cellPiece(cell), taking, taking, intoEmpty, cellIntoEmpty, mustUncover))
          return true;
      return false;
    };
    // Whether an empty column is left after a step took the top run of column c: into the one
    // empty column when no card or cell takes it.
    auto emptyLeftAfterTaking = [&](int c) {
      return (takableElsewhere >> c & 1u) != 0 || (emptyNow & (emptyNow - 1)) != 0;
    };
    // When the one column that may be emptied must be (`leaves`), one of the two steps empties
    // it: the last step, or the step before, which then moves nothing else and fills no empty
    // column.
    auto emptyingLeaves = [&]() {
      const ColumnMeasures& w = measures_[leaves];
      Piece last = columnPiece(leaves, joinOnto(leaves));
      last.alone = w.topRun <= 2;  // the step before may have put its top card into a cell
      return placeMayTie(last, afterAny, joining, false, false, anyStepMustUncover) ||
             afterTaking(leaves, false);
    };
    // Whether a last step after any step may tie or beat the bar while a column keeps the bar's
    // blocks: column z (-1: one a step fills, left out of the count now), which has them now.
    // A run goes into the first empty column it may: not z, when z is empty and no other counted
    // column has the bar's blocks (a step may empty another column before it). The answer
    // depends on z only when z is the one column with the bar's blocks.
    auto afterAnyStep = [&](int z) {
      if (leaves >= 0) return emptyingLeaves();
      const bool keptElsewhere = z < 0 || measures_[z].count > 0 || std::popcount(atBar) >= 2;
      const unsigned others = z < 0 ? emptyNow : emptyNow & ~(1u << z);
      const bool intoEmpty =
          keptElsewhere
              ? emptyAfterAny != 0
              : emptiable != 0 ||
                    (others != 0 && ((emptyNow >> z & 1u) == 0 || std::countr_zero(others) < z));
      const bool cellIntoEmpty = keptElsewhere ? emptyAfterAny != 0 : (others | emptiable) != 0;
      const bool mustUncover = anyStepMustUncover;
      for (int c = 0; c < n; ++c) {
        const ColumnMeasures& m = measures_[c];
        if (m.topRun == 0) continue;
        Piece p = columnPiece(c, joinOnto(c));
        p.alone = m.topRun <= 2;  // a step may have put its top card into a cell
        if (placeMayTie(p, afterAny, joining, intoEmpty, cellIntoEmpty, mustUncover)) return true;
        if (const Card* u = under[static_cast<std::size_t>(c)]) {
          const bool emptyLeft = emptyLeftAfterTaking(c);
          if (placeMayTie(secondPiece(c, *u), afterAny, joining, intoEmpty && emptyLeft,
                          cellIntoEmpty && emptyLeft, mustUncover))
            return true;
        }
      }
      for (const Card& cell : cells_)
        if (IsFaceRank(cell.rank) &&
            placeMayTie(cellPiece(cell), afterAny, joining, intoEmpty, cellIntoEmpty, mustUncover))
          return true;
      return false;
    };
    // A column left out of the count that a step fills has the bar's single block.
    if (mayFillUncounted && b == 1 && afterAnyStep(-1)) return true;
    int anyStepTies = -1;  // afterAnyStep for a column with the bar's blocks, once known
    // Whether a last step that takes the top run of column c, after any step, may tie or beat
    // the bar.
    auto takingLast = [&](int c) {
      const ColumnMeasures& m = measures_[c];
      const bool intoEmpty = m.count > m.topRun && emptyAfterAny != 0;
      Piece p = columnPiece(c, joinOnto(c));
      p.alone = m.topRun <= 2;  // a step may have put its top card into a cell
      return placeMayTie(p, afterAny, joining, intoEmpty, false, anyStepMustUncover);
    };
    // Whether the top run of column c may be moved by a step (onto any suit), now or after
    // another step.
    auto movable = [&](int c) {
      const ColumnMeasures& m = measures_[c];
      if (m.topRun == 0) return false;
      // A run of two may go into the cells card by card.
      if ((fillsAccepted && emptyAfterAny != 0) || (m.topRun <= 2 && cellOpen)) return true;
      if (m.runRank >= kRankKing) return false;
      const int above = m.runRank + 1;
      if ((shownFromCells >> above & 1) != 0) return true;
      const Card* u = under[static_cast<std::size_t>(c)];
      const int own = u != nullptr && u->rank == above ? 1 : 0;  // the column's own card
      return columnsShowing[static_cast<std::size_t>(above)] > own;
    };
    // Whether a last step may move the run under the top run of column c, after a step took
    // that top run: onto a card shown one rank above, into an empty column, or alone into a cell.
    auto secondMovable = [&](int c) {
      const ColumnMeasures& m = measures_[c];
      const Card* u = under[static_cast<std::size_t>(c)];
      if (u == nullptr) return false;
      if ((fillsAccepted && emptyNow != 0) || (m.secondRun == 1 && cellOpen)) return true;
      const int above = u->rank + m.secondRun;
      return above <= kRankKing && (columnsShowing[static_cast<std::size_t>(above)] > 0 ||
                                    (shownFromCells >> above & 1) != 0);
    };
    // Whether, after a step that takes the top run of column c, a last step that takes the run
    // under it (c then has two blocks fewer) may tie or beat the bar.
    auto secondAfterTaking = [&](int c) {
      const Card* u = under[static_cast<std::size_t>(c)];
      if (u == nullptr) return true;
      const bool intoEmpty = emptyNow != 0 && emptyLeftAfterTaking(c);
      return placeMayTie(secondPiece(c, *u), Shown{Shown::kTakingTwice, c},
                         Shown{Shown::kTakingTwice, c}, intoEmpty, false, !carried);
    };
    for (int c = 0; c < n; ++c) {
      const ColumnMeasures& m = measures_[c];
      if (!Counted(c, m.blocks) || c == leaves) continue;
      int drops = !movable(c) ? 0 : m.runCount >= 2 && secondMovable(c) ? 2 : 1;
      // A column left out of the count when empty counts one block at least.
      if (recognisedBlocks_[c] == 0) drops = std::min(drops, m.blocks - 1);
      if (m.blocks - drops < b) return true;
      if (m.blocks == b) {
        if (anyStepTies < 0) anyStepTies = afterAnyStep(c) ? 1 : 0;
        if (anyStepTies != 0) return true;
      }
      if (drops >= 1 && m.blocks - 1 == b && (takingLast(c) || afterTaking(c, true))) return true;
      if (drops == 2 && m.blocks - 2 == b && secondAfterTaking(c)) return true;
    }
    return false;
  }

  // False when no step of the leaf node after the candidate `move` (described by `step`) can
  // complete a suit or outrank `bar`, the bar that node would get: then, as for a node given a
  // bar, what it finds does not matter to its caller, and it need not be entered. Worked out
  // without making the move, from the measures the two piles it changes would have, for the bar
  // a node holds most of the time: one that uncovers a card and lands on its own suit. Then a
  // last step can outrank it only when it uncovers a card too, lands on its own suit (a
  // column's top card of the same suit one rank above, an empty column, or a cell when the card
  // is not on its own run), and ties or beats the bar on the fewest blocks (at least the floor
  // of Generate's source checks) and then on the moved card's rank and the run at the
  // destination. True for any other bar.
  bool LeafMayMatter(const CandidateMove& move, const Step& step, const Step& bar) const {
    if (bar.uncovers < 0 || bar.uncovers > 1 || bar.sameSuit == 0) return true;
    const int s = move.fromPile;
    const int t = move.toPile;
    ColumnMeasures sourceAfter;
    ColumnMeasures targetAfter;
    if (s >= 0) sourceAfter = WithoutTop(s, move.fromIndex);
    if (t >= 0 && s >= 0) {
      const ColumnMeasures& sm = measures_[s];
      targetAfter =
          WithRunOnTop(measures_[t], sm.topRun, {sm.runRank, sm.runSuit}, {sm.topRank, sm.topSuit});
    } else if (t >= 0) {
      targetAfter = WithRunOnTop(measures_[t], 1, step.movedCard, step.movedCard);
    }
    // The cells as ApplyMove leaves them.
    Cells cells = cells_;
    if (s < 0) {
      if (t < 0) cells[CellIndex(t)] = cells_[CellIndex(s)];
      cells[CellIndex(s)].SetRank(kRankFaceDown);
    } else if (t < 0) {
      cells[CellIndex(t)] = cols_[s][move.fromIndex];
    }
    const ScreenResult screen = ScreenLeaf(move, step, bar, sourceAfter, targetAfter, cells);
    if (screen.mayCompleteSuit) return true;
    if (screen.columns == 0 && !screen.cells) return false;
    const LeafScreen& sc = leafScreen_;
    const bool anyOpenCell = std::any_of(
        cells.begin(), cells.end(), [](const Card& cell) { return cell.rank == kRankPlaceholder; });
    const int n = columnCount_;
    std::array<const ColumnMeasures*, kColumnSlots> after;
    for (int c = 0; c < n; ++c) after[c] = &measures_[c];
    if (s >= 0) after[s] = &sourceAfter;
    if (t >= 0) after[t] = &targetAfter;

    // The leaf node's counts, from the screen's of the columns now and the two changed piles.
    const unsigned changed = (s >= 0 ? 1u << s : 0u) | (t >= 0 ? 1u << t : 0u);
    bool anyUncounted = (sc.uncounted & ~changed) != 0;
    // The fewest blocks of the counted columns and their columns, as PrepareFewestBlocks
    // (fewer first; the same blocks in column order).
    std::array<std::pair<int, int>, kFewestKept> fewest;
    fewest.fill({kNoBlocks, -1});
    auto noteBlocks = [&](int blocks, int c) {
      std::pair<int, int> entry{blocks, c};
      for (auto& slot : fewest)
        if (slot.second < 0 || entry.first < slot.first ||
            (entry.first == slot.first && entry.second < slot.second))
          std::swap(entry, slot);
    };
    int kept = 0;
    for (const auto& [blocks, c] : sc.fewest) {
      if (c < 0 || kept == kFewestKept) break;
      if (changed >> c & 1u) continue;
      noteBlocks(blocks, c);
      ++kept;
    }
    int leafEmpty = sc.empty;
    for (int c : {s, t}) {
      if (c < 0) continue;
      const ColumnMeasures& m = *after[c];
      if (Counted(c, m.blocks))
        noteBlocks(m.blocks, c);
      else
        anyUncounted = true;
      leafEmpty += (m.count == 0 ? 1 : 0) - (measures_[c].count == 0 ? 1 : 0);
    }
    const bool anyEmpty = leafEmpty > 0;
    // The two fewest blocks of the counted columns, as MeasureLeafBlocks has them.
    const int least = fewest[0].first;
    const int leastColumn = fewest[0].second;
    const int second = fewest[1].first;
    // At least the longest top run of a column that a card of this rank and suit can join:
    // the screen's of the columns now, or a changed pile's.
    auto onto = [&](int rank, int suit) -> int {
      if (!IsKnownFace(rank, suit) || rank >= kRankKing) return 0;
      int longest = sc.runOnto[suit][rank + 1];
      for (int c : {s, t}) {
        if (c < 0) continue;
        const ColumnMeasures& m = *after[c];
        if (m.count > 0 && m.topRank == rank + 1 && m.topSuit == suit)
          longest = std::max(longest, m.topRun);
      }
      return longest;
    };
    const bool carried = step.uncovers != 0;
    const int cap = anyUncounted ? 1 : kNoBlocks;
    // The fewest blocks after a step that leaves `sourceBlocks` in column `source` and
    // `targetBlocks` in column `target` (-1: a cell), as MeasureLeaf counts them.
    auto minBlocksAfter = [&](int source, int sourceBlocks, int target, int targetBlocks) {
      int fewestOthers = kNoBlocks;
      for (const auto& [value, c] : fewest) {
        if (c < 0) break;
        if (c == source || c == target) continue;
        fewestOthers = value;
        break;
      }
      for (const auto& [c, blocks] : {std::pair{source, sourceBlocks}, {target, targetBlocks}})
        if (c >= 0 && Counted(c, blocks)) fewestOthers = std::min(fewestOthers, blocks);
      return fewestOthers;
    };
    // A last step, given by what the ranking reads of it (its fewest blocks at least `floor`),
    // may outrank the bar: Outranks, PossiblyOutranks and StepMayMatter, as far as they can be
    // told before the step is made.
    struct LastStep {
      bool uncovers = false;
      int floor = 0;
      int rank = 0;
      int targetRunAfter = 0;
      int sourceRunAfter = 0;
      int targetRunBefore = 0;
      int sourceHidden = 0;
      int targetHidden = 0;
      int emptyAfter = 0;
    };
    auto mayOutrank = [&](const LastStep& q) {
      if (q.targetRunAfter >= kFullSuitRun) return true;
      if (improve_ && q.emptyAfter < rules_.rootEmpty) return false;
      if (q.uncovers != (bar.uncovers != 0)) return q.uncovers;
      // Then the ranking's own order, with the floor for the fewest blocks.
      Step st;
      st.uncovers = bar.uncovers;
      st.minBlocks = q.floor;
      st.movedCard.rank = q.rank;
      st.targetRunAfter = q.targetRunAfter;
      st.sourceRunAfter = q.sourceRunAfter;
      st.targetRunBefore = q.targetRunBefore;
      st.sourceHidden = q.sourceHidden;
      st.targetHidden = q.targetHidden;
      return CompareTiedSteps(st, bar) > 0;
    };
    // Whether the leaf could outrank the bar moving `moved` cards, the lowest (rank, suit), to
    // a column of its own suit or an empty one (not `source`; not when they are all the source
    // holds): `q` holds what the step's destination does not decide.
    auto anyDestination = [&](LastStep q, int source, int sourceBlocks, int moved, int rank,
                              int suit, bool emptiesSource) {
      const bool intoEmpty = anyEmpty && !emptiesSource && moved <= kMaxFaceUpInColumn;
      const int emptyKept = leafEmpty + (emptiesSource ? 1 : 0);
      // Without a destination on its suit the step cannot outrank; before looking for one, the
      // best it could be: joined to the longest run it could join (any, for a card the table
      // of runs leaves out).
      const int joins = IsKnownFace(rank, suit) ? onto(rank, suit) : kFullSuitRun;
      if (joins == 0 && !intoEmpty) return false;
      LastStep best = q;
      best.targetRunAfter = moved + joins;
      best.targetRunBefore = 0;
      best.targetHidden = 0;
      best.emptyAfter = emptyKept;
      if (!mayOutrank(best)) return false;
      bool triedEmpty = false;  // a column's run goes into the first empty column it may
      for (int d = 0; d < n; ++d) {
        const ColumnMeasures& dm = *after[d];
        if (d == source || !AllowedAfter(d, dm.count == 0)) continue;
        if (dm.count == 0) {
          if (source >= 0 && triedEmpty) continue;
          triedEmpty = true;
          if (!intoEmpty) continue;
          q.floor = minBlocksAfter(source, sourceBlocks, d, 1);
          q.targetRunAfter = moved;
          q.targetRunBefore = 0;
          q.targetHidden = 0;
          q.emptyAfter = emptyKept - 1;
        } else if (dm.topRank == rank + 1 && dm.topSuit == suit) {
          q.floor = minBlocksAfter(source, sourceBlocks, d, dm.blocks);
          q.targetRunAfter = moved + dm.topRun;
          q.targetRunBefore = dm.topRun;
          q.targetHidden = dm.hidden;
          q.emptyAfter = emptyKept;
        } else {
          continue;
        }
        if (mayOutrank(q)) return true;
      }
      return false;
    };
    for (unsigned sources = screen.columns; sources != 0; sources &= sources - 1) {
      const int c = std::countr_zero(sources);
      const ColumnMeasures& m = *after[c];
      const int others = std::min(c == leastColumn ? second : least, cap);
      // The leaf moves nothing again from where this step has just put it.
      const int placedAt = c == t ? step.toIndex : -1;
      if (m.topRun > 0 && m.count - m.topRun != placedAt) {  // the top run onto a column
        LastStep q;
        q.uncovers = carried || m.runOnFaceless;
        const int keeps = m.count == m.topRun ? 0 : m.blocks - 1;
        q.floor = LeafFloor(c, keeps, others);
        q.rank = m.runRank;
        q.sourceRunAfter = m.secondRun;
        q.sourceHidden = m.hidden;
        // A step that uncovers a card outranks a bar that uncovers none, wherever it goes.
        if (q.uncovers && bar.uncovers == 0) return true;
        if (anyDestination(q, c, keeps, m.topRun, m.runRank, m.runSuit, m.count == m.topRun))
          return true;
      }
      if (m.topRun == 1 && m.count - 1 != placedAt && board_.useFreeCell &&
          anyOpenCell) {  // the top card into a cell
        LastStep q;
        q.uncovers = carried || m.topOnFaceless;
        q.floor = minBlocksAfter(c, m.count == 1 ? 0 : m.blocks - 1, -1, 0);
        q.rank = m.topRank;
        q.targetRunAfter = 1;
        q.sourceRunAfter = m.secondRun;
        q.sourceHidden = m.hidden;
        q.emptyAfter = leafEmpty + (m.count == 1 ? 1 : 0);
        if (mayOutrank(q)) return true;
      }
    }
    for (int k = 0; k < kCellCount && screen.cells; ++k) {  // a cell's card onto a column
      const Card& cell = cells[k];
      if (!IsFaceRank(cell.rank) || CellPile(k) == t) continue;
      LastStep q;
      q.uncovers = carried;
      q.floor = std::min(least, cap);
      q.rank = cell.rank;
      if (anyDestination(q, -1, 0, 1, cell.rank, cell.suit, false)) return true;
    }
    return false;
  }

  // The measures the leaf checks read (count, hidden cards, blocks, the top two runs, the top
  // card, the top run's lowest card, the faceless cards under them) of column c
  // keeping its bottom `left` cards: without its top run, or without the top card of a run of
  // two or more. Runs are peeled from the top, so the runs below keep their lengths.
  ColumnMeasures WithoutTop(int c, int left) const {
    const ColumnMeasures& now = measures_[c];
    ColumnMeasures m;
    if (left == 0) return m;
    m.count = left;
    m.hidden = now.hidden;  // every card taken has a face
    const Card* cards = &cols_[c][0];
    if (left == now.count - now.topRun) {
      m.topRun = now.secondRun;
      m.secondRun = m.topRun > 0 ? TopRunLengthOf(cards, left - m.topRun) : 0;
      m.blocks = now.blocks - 1;
    } else {
      m.topRun = now.topRun - 1;
      m.secondRun = now.secondRun;
      m.blocks = now.blocks;
    }
    m.topRank = cards[left - 1].rank;
    m.topSuit = cards[left - 1].suit;
    m.topOnFaceless = left >= 2 && IsFaceless(cards[left - 2]);
    if (m.topRun > 0) {
      const int start = left - m.topRun;
      m.runRank = cards[start].rank;
      m.runSuit = cards[start].suit;
      m.runOnFaceless = start >= 1 && IsFaceless(cards[start - 1]);
    }
    return m;
  }

  // The same measures of a column measured `now` after a run of `moved` cards, lowest card
  // `bottom` and top card `top`, is put on it: a candidate's run goes onto an empty column or a
  // card one rank above its lowest, and joins that card's run when the suits agree.
  static ColumnMeasures WithRunOnTop(const ColumnMeasures& now, int moved, Face bottom, Face top) {
    ColumnMeasures m;
    m.count = now.count + moved;
    m.hidden = now.hidden;
    m.topRank = top.rank;
    m.topSuit = top.suit;
    if (now.count > 0 && now.topSuit == bottom.suit) {
      m.topRun = now.topRun + moved;
      m.secondRun = now.secondRun;
      m.blocks = now.blocks;
      m.runRank = now.runRank;
      m.runSuit = now.runSuit;
      m.runOnFaceless = now.runOnFaceless;
    } else {
      m.topRun = moved;
      m.secondRun = now.topRun;
      m.blocks = now.blocks + 1;
      m.runRank = bottom.rank;
      m.runSuit = bottom.suit;
    }
    return m;
  }

  // Whether the board after `step` (a step of the current node that uncovers nothing) has a
  // step that may uncover a card or complete a suit: a column whose top run or top card lies on
  // a face-down or closed card, or two top runs (a cell card counting as one of one card) that
  // make a full suit together, or a full suit's run that may move alone.
  bool LeafAfterMayUncoverOrComplete(const Step& step) const {
    const int s = step.fromPile;
    const int t = step.toPile;
    std::array<int, kMaxRunLength + 1> topRuns{};  // columns and cell cards by top run length
    auto countRun = [&](int length) {
      if (length > 0) ++topRuns[static_cast<std::size_t>(std::min(length, kMaxRunLength))];
    };
    for (int c = 0; c < columnCount_; ++c) {
      if (c == s || c == t) continue;
      const ColumnMeasures& m = measures_[c];
      if (m.count == 0) continue;
      if (m.runOnFaceless || m.topOnFaceless) return true;
      countRun(m.topRun);
    }
    if (s >= 0) {  // what the source keeps: the cards below the step's start
      const int left = step.fromIndex;
      const Card* cards = left > 0 ? &cols_[s][0] : nullptr;
      const int run = left > 0 ? TopRunLengthOf(cards, left) : 0;
      if (run > 0) {
        if (left >= 2 && IsFaceless(cards[left - 2])) return true;
        if (left - run >= 1 && IsFaceless(cards[left - run - 1])) return true;
        countRun(run);
      }
    }
    if (t >= 0) {  // the destination's top run is the step's, joined to its own when it joins
      if (measures_[t].runOnFaceless) return true;
      countRun(step.targetRunAfter);
    }
    for (int c = 0; c < kCellCount; ++c) {
      const int pile = CellPile(c);
      if (pile == s) continue;  // the step takes this cell's card
      if (pile == t || IsFaceRank(cells_[c].rank)) countRun(1);
    }
    if (topRuns[kMaxRunLength] > 0) return true;
    for (int a = 1; a < kFullSuitRun - a; ++a)
      if (topRuns[static_cast<std::size_t>(a)] > 0 &&
          topRuns[static_cast<std::size_t>(kFullSuitRun - a)] > 0)
        return true;
    return false;
  }

  // The higher ranked of two bars (either may be absent).
  static const Step* Higher(const Step* a, const Step* b) {
    if (a == nullptr) return b;
    if (b == nullptr) return a;
    return Outranks(*b, *a) ? b : a;
  }

  // False when a step of the current leaf node, of which Describe has given the measures, can
  // neither complete a suit nor outrank the bar, whatever the measures of the board after it
  // turn out to be (its minBlocks is at least StepBlocksFloor).
  bool PossiblyOutranks(const Step& st, const Step& bar) const {
    if (st.targetRunAfter == kFullSuitRun) return true;
    if (st.uncovers != bar.uncovers) return st.uncovers > bar.uncovers;
    if (st.sameSuit != bar.sameSuit) return st.sameSuit > bar.sameSuit;
    // Tied so far. Without a card uncovered the run at the destination comes next ...
    if (bar.uncovers == 0) {
      if (st.targetRunAfter != bar.targetRunAfter) return st.targetRunAfter > bar.targetRunAfter;
      return true;
    }
    // ... with one, the fewest blocks: the step cannot have fewer than its floor. When the
    // floor is the bar's, the step ties there at best, and then the moved card and the run at
    // the destination decide.
    const int floor = StepBlocksFloor(st);
    if (floor != bar.minBlocks) return floor < bar.minBlocks;
    if (st.movedCard.rank != bar.movedCard.rank) return st.movedCard.rank > bar.movedCard.rank;
    if (st.targetRunAfter != bar.targetRunAfter) return st.targetRunAfter > bar.targetRunAfter;
    return true;
  }

  // At least as many as the candidates of the current node: every run onto each column whose
  // top is one rank above its lowest card and into one empty column, every cell card likewise,
  // every column top into each open cell.
  int MostCandidates() const {
    const int n = columnCount_;
    std::array<int, kRankKing + 1> topsOfRank{};
    int empty = 0;
    int filled = 0;
    for (int t = 0; t < n; ++t) {
      const ColumnMeasures& tm = measures_[t];
      if (tm.count == 0) {
        ++empty;
        continue;
      }
      ++filled;
      if (IsFaceRank(tm.topRank)) ++topsOfRank[static_cast<std::size_t>(tm.topRank)];
    }
    const int intoEmpty = empty > 0 ? 1 : 0;
    auto onto = [&](int rank) {
      return (IsFaceRank(rank) && rank < kRankKing ? topsOfRank[static_cast<std::size_t>(rank + 1)]
                                                   : 0) +
             intoEmpty;
    };
    int most = 0;
    for (int s = 0; s < n; ++s)
      if (measures_[s].topRun > 0) most += onto(measures_[s].runRank);
    for (int c = 0; c < kCellCount; ++c) {
      if (IsFaceRank(cells_[c].rank)) most += onto(cells_[c].rank) + empty;
      if (cells_[c].rank == kRankPlaceholder) most += filled;
    }
    return most;
  }

  // PossiblyOutranks for any destination of a step whose moved card has `rank`, that uncovers
  // a card or not, whose fewest blocks are at least `floor` and whose run at the destination
  // is at most `longest`: false when the step cannot outrank the bar wherever it goes.
  bool SourceMayMatter(int uncovers, int rank, int floor, int longest, const Step& bar) const {
    if (uncovers != bar.uncovers) return uncovers > bar.uncovers;
    if (bar.sameSuit == 0) return true;  // the destination decides
    if (bar.uncovers == 0) return longest >= bar.targetRunAfter;
    if (floor != bar.minBlocks) return floor < bar.minBlocks;
    return rank > bar.movedCard.rank ||
           (rank == bar.movedCard.rank && longest >= bar.targetRunAfter);
  }

  // PossiblyOutranks, and for the improving search whether the step can be accepted at all:
  // never when it leaves fewer empty columns than the recognised board has, unless it
  // completes a suit.
  bool StepMayMatter(const Step& st, const Step& bar) const {
    if (improve_ && st.targetRunAfter != kFullSuitRun) {
      int emptyAfter = empty_;
      if (st.toPile >= 0 && measures_[st.toPile].count == 0) --emptyAfter;
      if (st.fromPile >= 0 &&
          (st.toPile >= 0 ? st.fromIndex == 0 : measures_[st.fromPile].count == 1))
        ++emptyAfter;
      if (emptyAfter < rules_.rootEmpty) return false;
    }
    return PossiblyOutranks(st, bar);
  }

  // The fewest blocks a step of the current leaf node can leave in a counted column (the
  // columns MinBlocks looks at): no step takes a block off a column but its source, which
  // keeps `sourceAfter` blocks (a cell source: pass 0); a column that a step fills from empty
  // holds a block.
  int BlocksFloor(int source, int sourceAfter) const {
    const auto& [least, leastColumn, second, anyUncounted] = leafBlocks_;
    int floor = leastColumn == source ? second : least;
    if (source >= 0 && Counted(source, sourceAfter)) floor = std::min(floor, sourceAfter);
    if (anyUncounted) floor = std::min(floor, 1);
    return floor;
  }

  int StepBlocksFloor(const Step& st) const {
    const int s = st.fromPile;
    if (s < 0) return BlocksFloor(s, 0);
    const ColumnMeasures& sm = measures_[s];
    if (st.toPile >= 0) return BlocksFloor(s, st.fromIndex == 0 ? 0 : sm.blocks - 1);
    return BlocksFloor(s, sm.count == 1 ? 0 : sm.topRun >= 2 ? sm.blocks : sm.blocks - 1);
  }

  // The two smallest block counts of the counted columns of the current node, and whether a
  // column is left out (empty now and on the recognised board), for BlocksFloor.
  struct LeafBlocks {
    int least = kNoBlocks;
    int leastColumn = -1;
    int second = kNoBlocks;
    bool anyUncounted = false;
  };

  LeafBlocks MeasureLeafBlocks() const {
    LeafBlocks b;
    for (int c = 0; c < columnCount_; ++c) {
      const int blocks = measures_[c].blocks;
      if (!Counted(c, blocks)) {
        b.anyUncounted = true;
      } else if (blocks < b.least) {
        b.second = b.least;
        b.least = blocks;
        b.leastColumn = c;
      } else if (blocks < b.second) {
        b.second = blocks;
      }
    }
    return b;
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
    int left = m.count;
    while (left > 0) {
      const int run = TopRunLengthOf(cards, left);
      if (run == 0) break;
      if (m.runCount == 0) m.topRun = run;
      if (m.runCount == 1) m.secondRun = run;
      ++m.runsByLength[static_cast<std::size_t>(std::min(run, kMaxRunLength))];
      ++m.runCount;
      m.longestRun = std::max(m.longestRun, std::min(run, kMaxRunLength));
      left -= run;
    }
    m.facelessUnderRuns = left > 0;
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
  LeafBlocks leafBlocks_;          // of the current leaf node
  mutable LeafScreen leafScreen_;  // of the current node one level above the leaves
  mutable bool fewestBlocksReady_ = false;
  mutable std::array<std::pair<int, int>, kFewestKept> fewestBlocks_{};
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
