#include "planner/empty_columns.h"

#include <algorithm>

#include "planner/moves.h"

namespace brovik {

namespace {

// Fewest face-up cards on the board below which cards come down from the cells.
constexpr int kFewFaceUpCards = 10;

bool HasCardInCell(const Card& cell) {
  return IsFaceRank(cell.rank);
}

// A column that can give its top run away and keep cards: more than one card and a top run
// of at least one card that is shorter than the column.
bool HasRunToGive(const CardSet& column) {
  const int run = column.TopRunLength();
  return column.GetCount() > 1 && run >= 1 && run < column.GetCount();
}

class Planner {
 public:
  Planner(const Board& board, bool checkHistory, std::vector<MoveData>& plan)
      : board_(board), check_(checkHistory), plan_(plan), work_(board.columns) {}

  // A step from the working board's current state; `apply` chains it into the board.
  void Append(int s, int i, int d, bool apply) {
    MoveData step;
    step.fromPile = s;
    step.fromIndex = i;
    step.toPile = d;
    step.boardBefore = work_;
    step.cellsBefore = board_.cells;
    plan_.push_back(std::move(step));
    if (apply) {
      Cells cells = board_.cells;
      ApplyMove(work_, cells, s, i, d);
    }
  }

  bool Refused(int s, int i, int d) const {
    return check_ && IsInHistory(board_, MoveRecord(work_, board_.cells, s, i, d));
  }

  void AppendDeal() {
    MoveData step;
    step.isDeal = true;
    step.boardBefore = work_;
    step.cellsBefore = board_.cells;
    plan_.push_back(std::move(step));
  }

  const Columns& Work() const { return work_; }

 private:
  const Board& board_;
  bool check_;
  std::vector<MoveData>& plan_;
  Columns work_;
};

}  // namespace

std::vector<int> OrderByRunLength(const Columns& columns, int columnCount) {
  std::vector<int> order;
  for (int c = 0; c < columnCount && c < kColumnSlots; ++c) order.push_back(c);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return columns[a].TopRunLength() < columns[b].TopRunLength();
  });
  return order;
}

bool PlanEmptyColumns(const Board& board, int limit, bool checkHistory,
                      std::vector<MoveData>& plan) {
  const int n = std::min<int>(board.columnCount, kColumnSlots);
  limit = std::clamp(limit, 0, kColumnSlots);
  const Cells& cells = board.cells;

  // 1. Face-up cards on the recognised board.
  int visible = 0;
  for (int c = 0; c < n; ++c)
    visible += board.columns[c].GetCount() - board.columns[c].CountHidden();

  // 2. Nothing to do without an empty tableau column.
  if (!board.HasEmptyColumn()) return false;

  // 3. The working board.
  Planner p(board, checkHistory, plan);
  auto empty = [&](int c) { return p.Work()[c].Empty(); };

  // 4. Kings from the cells, into every empty column (the working board is left as it is).
  if (cells[0].rank == kRankKing || cells[1].rank == kRankKing) {
    const int from = cells[0].rank == kRankKing ? CellPile(0) : CellPile(1);
    for (int e = 0; e < limit; ++e)
      if (empty(e)) p.Append(from, 0, e, false);
  }

  // 5. Cell cards come down when few cards are face up.
  if (visible < kFewFaceUpCards && (HasCardInCell(cells[0]) || HasCardInCell(cells[1]))) {
    const int from = HasCardInCell(cells[0]) ? CellPile(0) : CellPile(1);
    for (int e = 0; e < limit; ++e)
      if (empty(e)) p.Append(from, 0, e, false);
  }

  // 6. Runs off the most blocked hiding columns into the highest empty column.
  for (int pass = 0; pass < n; ++pass) {
    int e = -1;
    for (int c = limit - 1; c >= 0 && e < 0; --c)
      if (empty(c)) e = c;
    int best = -1;
    int bestBlocks = 0;
    int bestHidden = 0;
    for (int c = 0; c < limit; ++c) {
      const CardSet& col = p.Work()[c];
      if (c == pass || col.Empty() || col.CountHidden() == 0 || !HasRunToGive(col)) continue;
      const int blocks = col.CountBlocks();
      const int hidden = col.CountHidden();
      if (best < 0 || blocks < bestBlocks || (blocks == bestBlocks && hidden < bestHidden)) {
        best = c;
        bestBlocks = blocks;
        bestHidden = hidden;
      }
    }
    if (best < 0 || e < 0) break;
    const int start = p.Work()[best].GetCount() - p.Work()[best].TopRunLength();
    if (!p.Refused(best, start, e)) p.Append(best, start, e, true);
  }

  // 7. Any top run into each empty column.
  for (int e = 0; e < limit; ++e) {
    if (!empty(e)) continue;
    for (int s = 0; s < n; ++s) {
      const CardSet& col = p.Work()[s];
      if (s == e || !HasRunToGive(col)) continue;
      const int start = col.GetCount() - col.TopRunLength();
      if (p.Refused(s, start, e)) continue;
      p.Append(s, start, e, true);
      break;
    }
  }

  // 8. Everything but the bottom card, from the columns with the shortest top runs.
  for (int e = 0; e < limit; ++e) {
    if (!empty(e)) continue;
    for (int s : OrderByRunLength(p.Work(), n)) {
      if (s == e || p.Work()[s].GetCount() <= 1 || p.Refused(s, 1, e)) continue;
      p.Append(s, 1, e, true);
      break;
    }
  }

  // 9. End with a deal while the stock has cards.
  if (board.HasStock()) p.AppendDeal();

  return !plan.empty();
}

}  // namespace brovik
