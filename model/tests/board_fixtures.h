/*
 * Wraps the notation parsers so tests get values directly, and reports a parse failure as a
 * non-fatal test error naming the text and the parser's message.
 */
#pragma once
// Helpers that build model values from the board notation, for tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "model/notation.h"

namespace brovik::testing {

inline CardSet Col(std::string_view text) {
  CardSet set;
  std::string error;
  EXPECT_TRUE(ParseColumn(text, set, error)) << text << ": " << error;
  return set;
}

inline Card CardOf(std::string_view text) {
  // A single card is written as a one-card column.
  return Col(text)[0];
}

inline BoardLayout Layout(std::string_view text) {
  BoardLayout layout;
  std::string error;
  EXPECT_TRUE(ParseBoard(text, layout, error)) << text << ": " << error;
  return layout;
}

inline void Load(Board& board, std::string_view text) {
  SetLayout(board, Layout(text));
}

}  // namespace brovik::testing
