// The decision guard: for every board of the benchmark corpus, and of a set of boards on which a
// too bold bound of the search changes a decision, the answers of every question a turn asks the
// planner (AskTurnQuestions) must equal the answers recorded in planner/tests/corpus_answers.txt
// and planner/tests/pruning_board_answers.txt, which were written by the planner before it was
// made faster. Regenerate them only for a change that is meant to alter decisions:
//
//   build/bench/brovik_bench_planner --sweep=bench/planner_boards.txt --answers |
//     awk -F'\t' '{print $1 " " $4}'    (then put back the file's comment lines)

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "model/notation.h"
#include "planner/tests/turn_questions.h"

namespace brovik {
namespace {

// The deepest searches are slow under the sanitizers; they check every few boards.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kBoardStride = 4;
#else
constexpr int kBoardStride = 1;
#endif

constexpr const char* kCorpusPath = "bench/planner_boards.txt";
constexpr const char* kAnswersPath = "planner/tests/corpus_answers.txt";
constexpr const char* kPruningBoardsPath = "planner/tests/pruning_boards.txt";
constexpr const char* kPruningAnswersPath = "planner/tests/pruning_board_answers.txt";

// Lines '<name> <rest>' of a file, without comments (';') and blank lines, in file order.
std::vector<std::pair<std::string, std::string>> NamedLines(const char* path) {
  std::vector<std::pair<std::string, std::string>> out;
  std::ifstream in(path);
  EXPECT_TRUE(in) << path << ": run from the source tree";
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';') continue;
    const std::size_t space = line.find(' ');
    EXPECT_NE(space, std::string::npos) << path << ": " << line;
    if (space == std::string::npos) continue;
    out.emplace_back(line.substr(0, space), line.substr(space + 1));
  }
  return out;
}

// Every board of `boardsPath` gets the answers `answersPath` records for it.
void ExpectRecordedAnswers(const char* boardsPath, const char* answersPath) {
  std::map<std::string, std::string> recorded;
  for (auto& [name, answers] : NamedLines(answersPath)) {
    EXPECT_TRUE(recorded.emplace(name, answers).second) << "recorded twice: " << name;
  }
  int boards = 0;
  int compared = 0;
  for (const auto& [name, text] : NamedLines(boardsPath)) {
    SCOPED_TRACE(name + " " + text);
    const auto expected = recorded.find(name);
    ASSERT_NE(expected, recorded.end()) << "no recorded answers for this board";
    if (boards++ % kBoardStride != 0) continue;
    BoardLayout layout;
    std::string error;
    ASSERT_TRUE(ParseBoard(text, layout, error)) << error;
    Board board;
    SetLayout(board, layout);
    board.useFreeCell = 1;
    board.useFreeColumn = 1;
    EXPECT_EQ(AnswersText(AskTurnQuestions(board)), expected->second);
    ++compared;
  }
  EXPECT_EQ(boards, static_cast<int>(recorded.size())) << "answers for boards not in the file";
  EXPECT_GT(compared, 0);
}

TEST(DecisionGuard, CorpusBoardsGetTheRecordedAnswers) {
  ExpectRecordedAnswers(kCorpusPath, kAnswersPath);
}

TEST(DecisionGuard, BoardsWhereBoundsAreTightGetTheRecordedAnswers) {
  ExpectRecordedAnswers(kPruningBoardsPath, kPruningAnswersPath);
}

}  // namespace
}  // namespace brovik
