// Fuzz target: the board notation (model/notation.h), as tools, logs and bug reports hand it
// in. The input is one board or one column of text.
//
// Properties: any text parses or is refused with a message that names a position inside the
// text (or just past its end); the notation is canonical, so an accepted text is exactly what
// formatting its board gives back; and the model's queries on an accepted board are safe.

#include <string>

#include "fuzz/fuzz_input.h"
#include "model/board.h"
#include "model/notation.h"

namespace {

using brovik::fuzz::Check;

constexpr std::string_view kPositionWord = "position ";

// A refusal names the 1-based position where the text went wrong.
void CheckRefusal(const std::string& error, std::string_view text) {
  Check(error.rfind(kPositionWord, 0) == 0, "a refusal names a position");
  const std::size_t position = std::stoul(error.substr(kPositionWord.size()));
  Check(position >= 1 && position <= text.size() + 1, "the position lies in the text");
}

std::string FormatColumn(const brovik::CardSet& column) {
  if (column.Empty()) return "-";
  std::string text;
  for (const brovik::Card& card : column) text += brovik::FormatCard(card);
  return text;
}

// Every query of a column, at every index.
void QueryColumn(const brovik::CardSet& column) {
  (void)column.CountHidden();
  (void)column.CountBlocks();
  if (column.Empty()) return;
  (void)column.TopRunLength();
  (void)column.RunBottom();
  for (int i = 0; i < column.GetCount(); ++i) (void)column.IsRunFrom(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = brovik::fuzz::AsText(data, size);
  std::string error;

  brovik::BoardLayout layout;
  if (brovik::ParseBoard(text, layout, error)) {
    Check(brovik::FormatBoard(layout) == text, "an accepted board formats to its own text");
    Check(
        layout.columnCount == brovik::kTableauColumns || layout.columnCount == brovik::kColumnSlots,
        "the column count is 10 or 11");
    brovik::Board board;
    brovik::SetLayout(board, layout);
    Check(brovik::LayoutOf(board) == layout, "a board holds the layout it was given");
    (void)board.HasStock();
    (void)board.HasEmptyColumn();
    (void)board.SuitFullyVisible();
    (void)board.EmptyColumnCount(board.columns);
    for (const brovik::CardSet& column : board.columns) QueryColumn(column);
  } else {
    CheckRefusal(error, text);
  }

  brovik::CardSet column;
  if (brovik::ParseColumn(text, column, error)) {
    Check(FormatColumn(column) == text, "an accepted column formats to its own text");
    QueryColumn(column);
  } else {
    CheckRefusal(error, text);
  }
  return 0;
}
