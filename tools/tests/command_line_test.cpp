// The command-line programs as a user meets them: each is run as a process with arguments, an
// environment and standard input, and judged by its exit status and what it prints.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

// The parent's environment is copied from here into the child, minus the names a test asks to
// unset.
extern char** environ;

namespace brovik {
namespace {

namespace fs = std::filesystem;

// This is the exit status each program must give when it refuses its arguments or input.
constexpr int kBadArguments = 2;

struct Outcome {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Reads the file's bytes unchanged; a file that cannot be opened yields an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch folder of its own for each test, removed afterwards.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX inside the string's own buffer, so pattern holds the created
    // folder's name afterwards. If it fails, the ASSERT stops the test before dir_ is set.
    std::string pattern = (fs::temp_directory_path() / "brovik-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // Removes the scratch folder with everything the programs wrote into it.
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Path(const std::string& name) const { return dir_ / name; }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }

  // Runs `program` with `args` in the scratch folder, `input` as its standard input, and
  // without the environment variables `unset`.
  Outcome Run(const std::string& program, const std::vector<std::string>& args,
              const std::string& input = "", const std::vector<std::string>& unset = {}) const {
    // Standard input is always a file here, empty when no input is given. The child then reads a
    // stream that ends rather than the test runner's own input.
    Write("stdin", input);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, Path("stdin").c_str(), O_RDONLY, 0);
    // stdout and stderr are truncated on every Run, so nothing left by an earlier Run in the same
    // test can be read as this run's output.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, Path("stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, Path("stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn takes non-const char pointers. The strings behind them, program and args, live
    // until the call returns.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool keep = true;
      // rfind(name + "=", 0) == 0 tests for a prefix. Unsetting DISPLAY drops "DISPLAY=:0" but
      // keeps "DISPLAYS=2", because the '=' must follow the name at once.
      for (const std::string& name : unset) keep = keep && entry.rfind(name + "=", 0) != 0;
      if (keep) env.push_back(*e);
    }
    env.push_back(nullptr);

    Outcome outcome;
    pid_t pid = 0;
    const std::string cwd = fs::current_path().string();
    // The child inherits the working directory at the moment of the spawn. The parent moves into
    // the scratch folder only for the call, so relative names such as board.txt and out.bmp
    // resolve there.
    fs::current_path(dir_);
    const int spawned =
        posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), env.data());
    fs::current_path(cwd);
    posix_spawn_file_actions_destroy(&files);
    EXPECT_EQ(spawned, 0) << program;
    // A failed spawn has already been recorded as a test failure, and the outcome keeps its status
    // of -1.
    if (spawned != 0) return outcome;
    int wstatus = 0;
    // The output files are read only after waitpid has seen the child end, so they are complete.
    waitpid(pid, &wstatus, 0);
    // A child killed by a signal has no exit status and is recorded as -1.
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    outcome.out = ReadFile(Path("stdout"));
    outcome.err = ReadFile(Path("stderr"));
    return outcome;
  }

  fs::path dir_;
};

// A refusal: the bad-arguments status, a message naming what was refused, nothing on
// standard output.
void ExpectRefused(const Outcome& o, const std::string& named, const std::string& context) {
  EXPECT_EQ(o.status, kBadArguments) << context << "\n" << o.err;
  EXPECT_NE(o.err.find(named), std::string::npos) << context << "\n  stderr: " << o.err;
  // A refusal must not print anything to standard output.
  EXPECT_EQ(o.out, "") << context;
}

struct Refusal {
  std::vector<std::string> args;
  // A substring of stderr is enough, so a message may say more than this.
  const char* named;  // what the message must contain
};

// ---- brovik-plan ------------------------------------------------------------------------------

constexpr char kSampleBoard[] = "#9h/#8h7h/#Kc/#Kd/#Ks/#5c/#5d/#5s/#Ac/-/- 10 -,- -,-,-,-,-";

TEST_F(CommandLine, PlanPrintsOneJsonObjectPerDecision) {
  // The board comes on standard input with no file argument, and each line of stdout must parse as
  // JSON by itself.
  const Outcome o = Run(BROVIK_PLAN_PROGRAM, {"--free-cell", "--limit", "11"}, kSampleBoard);
  ASSERT_EQ(o.status, 0) << o.err;
  std::istringstream lines(o.out);
  std::vector<std::string> calls;
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json object = nlohmann::json::parse(line);  // throws on invalid JSON
    calls.push_back(object.at("call").get<std::string>());
    // Only the first object, the "Input" call, echoes the board and the options back.
    if (calls.size() == 1) {
      EXPECT_EQ(object.at("board"), kSampleBoard);
      EXPECT_EQ(object.at("useFreeCell"), 1);
      EXPECT_EQ(object.at("emptyTargets"), 1);
    }
  }
  // The exact sequence of sixteen calls, in order, so any change in the planner's search steps or
  // their count fails this test.
  const std::vector<std::string> expected = {
      "Input",          "TryImmediateJoin", "SearchImprove",  "SearchImprove",
      "SearchImprove",  "SearchImprove",    "SearchImprove",  "SearchSequence",
      "SearchSequence", "SearchSequence",   "SearchSequence", "SearchSequence",
      "SearchSequence", "SearchSequence",   "SearchSequence", "PlanEmptyColumns"};
  EXPECT_EQ(calls, expected);
}

TEST_F(CommandLine, PlanRefusesBadArgumentsAndBoardsByName) {
  Write("board.txt", kSampleBoard);
  // The limit accepts only 10 or 11. A second file name, an unknown option and a file that cannot
  // be read are each refused, with the refused item named.
  const Refusal refusals[] = {
      {{"--limit", "12", "board.txt"}, "--limit: '12' is not one of 10, 11"},
      {{"--limit=ten", "board.txt"}, "--limit"},
      {{"--free-cell=3", "board.txt"}, "free-cell"},
      {{"--deeper", "board.txt"}, "--deeper"},
      {{"board.txt", "other.txt"}, "other.txt"},
      {{"missing.txt"}, "cannot read missing.txt"},
  };
  for (const Refusal& r : refusals)
    ExpectRefused(Run(BROVIK_PLAN_PROGRAM, r.args), r.named, r.args[0]);

  ExpectRefused(Run(BROVIK_PLAN_PROGRAM, {}, "#5x/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-"),
                "position 3: expected a suit letter", "a malformed board");
  // "-" names standard input as the board's source. 200 closed cards in column 0 is more than the
  // 107 the message allows.
  ExpectRefused(Run(BROVIK_PLAN_PROGRAM, {"-"}, std::string(200, '#') + "/-/-/-/-/-/-/-/-/-/-"),
                "column 0 holds more than the 107 cards", "a board no game can hold");
}

TEST_F(CommandLine, PlanHelpNamesEveryOption) {
  const Outcome o = Run(BROVIK_PLAN_PROGRAM, {"--help"});
  // Help is not a refusal: it exits with 0 and lists the options on stdout.
  EXPECT_EQ(o.status, 0);
  for (const char* option : {"--free-cell", "--free-column", "--no-empty-targets", "--limit"})
    EXPECT_NE(o.out.find(option), std::string::npos) << option;
}

// ---- brovik-table-render ----------------------------------------------------------------------

TEST_F(CommandLine, RenderRefusesBadValuesInsteadOfGuessing) {
  // The state file exists so that the case of --seed with a state file fails because of the seed,
  // not because of a missing file.
  Write("state.txt", "screen playing\n");
  const Refusal refusals[] = {
      {{"--seed", "abc", "out.bmp"}, "--seed: 'abc' is not a whole number"},
      {{"--seed", "-1", "out.bmp"}, "--seed: '-1'"},
      {{"--seed", "3x", "out.bmp"}, "--seed: '3x'"},
      {{"--seed", "18446744073709551616", "out.bmp"}, "--seed"},
      {{"--suits", "3", "out.bmp"}, "--suits: '3' is not one of 1, 2, 4"},
      {{"--preset", "sunny", "out.bmp"}, "--preset: 'sunny'"},
      {{"--screen", "lobby", "out.bmp"}, "--screen: 'lobby'"},
      {{"--seed", "3", "out.png"}, "the file name must end in .bmp"},
      {{"--seed", "3", "out"}, "the file name must end in .bmp"},
      {{"--seed", "3", "state.txt", "out.bmp"}, "--seed: a state file brings its own deal"},
      {{"--open=yes", "out.bmp"}, "open"},
      {{}, "name the BMP file to write"},
  };
  for (const Refusal& r : refusals) {
    ExpectRefused(Run(BROVIK_TABLE_RENDER_PROGRAM, r.args), r.named,
                  r.args.empty() ? "no arguments" : r.args[0] + " " + r.args[1]);
  }
  // None of the refused runs may leave the output file behind.
  EXPECT_FALSE(fs::exists(Path("out.bmp")));
}

TEST_F(CommandLine, RenderNeverWritesOverItsStateFile) {
  const std::string state = "screen playing\nseed 3\n";
  Write("state.txt", state);
  Write("state.bmp", state);
  ExpectRefused(Run(BROVIK_TABLE_RENDER_PROGRAM, {"state.txt"}), "cannot write 'state.txt'",
                "the state file alone");
  // "./state.bmp" spells the state file another way, and it must still be recognised as the same
  // file.
  ExpectRefused(Run(BROVIK_TABLE_RENDER_PROGRAM, {"state.bmp", "./state.bmp"}),
                "is the state file itself", "the state file as the output");
  // Neither refusal may have changed either state file.
  EXPECT_EQ(ReadFile(Path("state.txt")), state);
  EXPECT_EQ(ReadFile(Path("state.bmp")), state);

  // An uppercase .BMP ending is accepted. "BM" are the first two bytes of every BMP file.
  const Outcome o = Run(BROVIK_TABLE_RENDER_PROGRAM, {"state.txt", "table.BMP"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadFile(Path("table.BMP")).substr(0, 2), "BM");
  EXPECT_EQ(ReadFile(Path("state.txt")), state);
}

TEST_F(CommandLine, RenderDrawsAndPrintsAFreshDeal) {
  const Outcome o =
      Run(BROVIK_TABLE_RENDER_PROGRAM, {"--seed", "010", "--suits", "2", "--preset", "classic",
                                        "--open", "--screen", "score", "--print", "deal.bmp"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("screen score\n"), std::string::npos) << o.out;
  // The seed "010" must be read as ten in decimal; an octal reading would print 8.
  EXPECT_NE(o.out.find("seed 10\n"), std::string::npos) << "decimal, not octal: " << o.out;
  EXPECT_EQ(ReadFile(Path("deal.bmp")).substr(0, 2), "BM");
}

// ---- brovik-table -----------------------------------------------------------------------------

#ifdef BROVIK_TABLE_PROGRAM
// Without these the program can reach no display at all.
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

TEST_F(CommandLine, TableAnswersWithoutADisplay) {
  // The display variables are removed, so --help and the refusals must work before the program
  // ever needs a display.
  const Outcome help = Run(BROVIK_TABLE_PROGRAM, {"--help"}, "", kNoDisplay);
  EXPECT_EQ(help.status, 0) << help.err;
  for (const char* option : {"--seed", "--preset", "--suits", "--popups", "--no-splash", "--grab"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;

  const Refusal refusals[] = {
      {{"--seed", "abc"}, "--seed: 'abc'"},
      {{"--suits", "3"}, "--suits: '3'"},
      {{"--grab", "frame.xyz"}, "--grab: cannot write 'frame.xyz'"},
      {{"--popups=1"}, "popups"},
  };
  for (const Refusal& r : refusals)
    ExpectRefused(Run(BROVIK_TABLE_PROGRAM, r.args, "", kNoDisplay), r.named, r.args[0]);
}
#endif

}  // namespace
}  // namespace brovik
