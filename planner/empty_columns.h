#pragma once
// The empty-column planner: uses empty columns without searching, and ends with a deal.

#include <vector>

#include "model/board.h"

namespace brovik {

// Columns 0 to columnCount - 1 of `columns` by top run length, shortest first; equal lengths
// keep ascending column order.
std::vector<int> OrderByRunLength(const Columns& columns, int columnCount);

// Appends to `plan` steps that put Kings and cell cards into empty columns and move runs off
// hiding columns into them, chained on a working copy of the board, then a deal when the stock
// has cards. `limit` (10 or 11) bounds the empty columns used and the sources of the most
// blocked column rule; `checkHistory` refuses moves in the history. Returns true when `plan`
// is not empty at the end; false at once when no tableau column is empty.
bool PlanEmptyColumns(const Board& board, int limit, bool checkHistory,
                      std::vector<MoveData>& plan);

}  // namespace brovik
