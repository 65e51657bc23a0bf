// Recognition of the practice table with the reference images and glyph sets built into the
// program: every screen, and the card table of many random states.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

#include "platform/sim/sim_desktop.h"
#include "recognition/board_geometry.h"
#include "recognition/reference_images.h"
#include "recognition/screen_reader.h"
#include "recognition/tests/synthetic_game.h"
#include "resources/embedded_resources.h"
#include "table/layout.h"
#include "table/table_renderer.h"
#include "table/table_state_text.h"
#include "tools/recognition/picture_window.h"
#include "tools/recognition/reference_capture.h"
#include "tools/recognition/screenshot_reader.h"
#include "tools/recognition/table_fixture.h"

namespace brovik {
namespace {

// The sanitizer build (unoptimised, many times slower) reads fewer states and leaves the
// comparison of the built-in resources to the normal build, which does all of it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
constexpr int kRandomStates = 50;
#else
constexpr bool kSanitizerBuild = false;
constexpr int kRandomStates = 1000;
#endif

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::filesystem::path kResources = "resources";

TEST(BuiltInResources, AreExactlyWhatTheTableGivesToday) {
  if (kSanitizerBuild) GTEST_SKIP() << "compared in the normal build";
  const std::filesystem::path folder = kResources / kReferenceFolder;
  std::set<std::string> captured;
  for (const CapturedImage& image : CaptureReferenceImages()) {
    const std::string name = ReferenceFileName(image.number);
    captured.insert(name);
    const std::vector<std::uint8_t> bmp = EncodeBmp(image.image);
    EXPECT_EQ(ReadFile(folder / name), std::string(bmp.begin(), bmp.end()))
        << name << " differs; run: cmake --build build --target regenerate-references";
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_TRUE(captured.contains(entry.path().filename().string()))
        << entry.path() << " is no reference image the table gives";
  // The glyph table as text, compared line by line so that a failure names the first
  // difference.
  std::istringstream committed(ReadFile(kResources / kGlyphFile));
  std::istringstream fresh(GlyphTableText(CaptureGlyphTable()));
  std::string a, b;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(committed, a));
    const bool moreB = static_cast<bool>(std::getline(fresh, b));
    if (!moreA && !moreB) break;
    ASSERT_TRUE(moreA && moreB && a == b)
        << kGlyphFile << " line " << line << ": " << (moreA ? a : "<end>") << " but captured "
        << (moreB ? b : "<end>") << "; run: cmake --build build --target regenerate-references";
  }
}

TEST(BuiltInResources, HoldEveryImageAtItsSizeAndEveryGlyphSet) {
  const ReferenceImages images = ReferenceImages::BuiltIn();
  EXPECT_TRUE(images.Errors().empty());
  struct Size {
    int number, width, height;
  };
  const Size sizes[] = {{132, 48, 25}, {133, 48, 25}, {134, 123, 8}, {135, 123, 8}, {136, 18, 11},
                        {137, 18, 11}, {187, 19, 19}, {190, 19, 7},  {194, 15, 15}, {195, 52, 5},
                        {196, 52, 5},  {197, 19, 19}, {198, 11, 11}, {199, 19, 19}, {200, 48, 38},
                        {201, 48, 38}, {202, 75, 41}, {203, 75, 41}, {204, 96, 7},  {205, 96, 7},
                        {986, 85, 8},  {987, 85, 8},  {989, 82, 9},  {990, 83, 9},  {991, 78, 9},
                        {992, 83, 8}};
  for (const Size& s : sizes) {
    const Image* image = images.LoadReferenceBitmap(s.number);
    ASSERT_NE(image, nullptr) << s.number;
    EXPECT_EQ(image->Width(), s.width) << s.number;
    EXPECT_EQ(image->Height(), s.height) << s.number;
  }
  ASSERT_FALSE(EmbeddedGlyphTable().empty());
  const TextRecog recog(EmbeddedGlyphTable());
  EXPECT_TRUE(recog.TableValid());
  for (const int set : {2004, 2006, 2007, 2008, 2009, 2011, 2012})
    EXPECT_GT(recog.GlyphCount(set), 0) << set;
}

// The practice table in a window of a 1920 x 1080 simulated desktop, read by the assistant
// with its built-in references.
class TableOnDesktop : public ::testing::Test {
 protected:
  TableOnDesktop()
      : images_(ReferenceImages::BuiltIn()),
        reader_(desk_.GetPlatform(), images_, EmbeddedGlyphTable(), clicker_),
        client_(std::make_shared<PictureWindow>()) {
    sim::WindowSpec spec;
    spec.className = "Chrome_WidgetWin_1";
    spec.title = "Practice table - Chromium";
    spec.rect = Rect{40, 16, 40 + table::layout::kWindowWidth, 16 + table::layout::kWindowHeight};
    window_ = desk_.CreateWindow(spec, client_);
    desk_.SetForegroundWindow(window_);
  }

  void Show(const table::TableState& state) { client_->picture = table::RenderTable(state); }

  // One screen check, repeated until the anchor has been searched for at least once.
  bool Look() {
    for (int i = 0; i < 7; ++i) {
      reader_.FindGameWindow(board_);
      const bool read = reader_.CheckGameArea(board_);
      if (reader_.AreaFound()) return read;
    }
    return false;
  }

  sim::SimDesktop desk_;
  ReferenceImages images_;
  testing::RecordingClicker clicker_;
  ScreenReader reader_;
  std::shared_ptr<PictureWindow> client_;
  WindowId window_;
  Board board_;
};

// The face-up column cards of `game` that show too little of their rank to be read: those whose
// strip, down to the next card, is shorter than the reader needs.
std::set<std::pair<int, int>> HiddenRanks(const table::GameState& game) {
  std::set<std::pair<int, int>> hidden;
  for (int c = 0; c < table::kPileCount; ++c) {
    const auto& cards = game.columns[static_cast<std::size_t>(c)];
    for (int i = 0; i + 1 < static_cast<int>(cards.size()); ++i) {
      const int strip = table::ColumnCardRef(game, c, i + 1).y - table::ColumnCardRef(game, c, i).y;
      if (cards[static_cast<std::size_t>(i)].faceUp && strip < kMinReadableStrip)
        hidden.insert({c, i});
    }
  }
  return hidden;
}

// An expected board wrong in every face-up card: the next rank, and the next suit.
Columns WrongColumns(const Columns& truth) {
  Columns wrong = truth;
  for (CardSet& column : wrong)
    for (int i = 0; i < column.GetCount(); ++i) {
      Card& card = column[i];
      if (!IsFaceRank(card.rank)) continue;
      card.rank = kRankAce + (card.rank - kRankAce + 1) % kRanksPerSuit;
      card.suit = card.suit % kSuitClubs + 1;
      card.colour = card.suit == kSuitDiamonds || card.suit == kSuitHearts ? kRedCardColour
                                                                           : kBlackCardColour;
    }
  return wrong;
}

// What the reader is given as the board expected after the last move.
enum class Expectation { kRight, kNone, kWrong };

// A third of the states with the right expected board, read card for card; a third with none,
// where every card but those whose rank is hidden must still read right; and a third with a
// wrong one, which must not be believed where the rank shows, and is where it does not.
TEST_F(TableOnDesktop, ReadsSeededRandomStatesCardForCard) {
  constexpr int kStates = kRandomStates;
  int failures = 0;
  int hiddenSeen = 0;
  for (int seed = 0; seed < kStates && failures < 5; ++seed) {
    const table::Preset preset = seed % 2 ? table::Preset::kClassic : table::Preset::kRainy;
    const auto expectation = static_cast<Expectation>(seed % 3);
    const table::TableState state = RandomTableState(static_cast<std::uint64_t>(seed), preset);
    const BoardLayout truth = ExpectedLayout(state.game);
    const Columns wrong = WrongColumns(truth.columns);
    board_.expectedBoard = expectation == Expectation::kWrong ? wrong : truth.columns;
    board_.expectedValid = expectation != Expectation::kNone;
    Show(state);
    const bool read = Look();
    const BoardLayout got = LayoutOf(board_);
    BoardLayout want = truth;
    for (const auto& [c, i] : HiddenRanks(state.game)) {
      ++hiddenSeen;
      Card& card = want.columns[static_cast<std::size_t>(c)][i];
      if (expectation == Expectation::kWrong) card = wrong[static_cast<std::size_t>(c)][i];
      // Without an expected board a hidden rank reads as whatever its visible part shows.
      const CardSet& gotColumn = got.columns[static_cast<std::size_t>(c)];
      if (expectation == Expectation::kNone && i < gotColumn.GetCount()) card = gotColumn[i];
    }
    const std::string gotText = FormatBoard(got);
    const std::string wantText = FormatBoard(want);
    if (!read || gotText != wantText) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << ", expected board "
                    << (expectation == Expectation::kRight  ? "right"
                        : expectation == Expectation::kNone ? "none"
                                                            : "wrong")
                    << "\n read: " << gotText << "\n want: " << wantText
                    << "\n status: " << board_.statusText;
    }
  }
  EXPECT_GT(hiddenSeen, 0) << "no state hides a rank";
}

// Every screen of the table, classified with its status, and the games counted at the score
// screens; at both display depths the table is shown on.
class EveryScreen : public TableOnDesktop, public ::testing::WithParamInterface<int> {};

TEST_P(EveryScreen, IsClassified) {
  desk_.SetBitsPerPixel(GetParam());
  using table::Screen;
  const auto state = [](Screen screen, table::Popup popup = table::Popup::kNone) {
    table::TableState s = RandomTableState(7, table::Preset::kRainy);
    s.screen = screen;
    s.popup = popup;
    return s;
  };
  struct Case {
    table::TableState state;
    ScreenKind kind;
    const char* status;
  };
  table::TableState newDeal = state(Screen::kPlaying);
  newDeal.game.moves = 0;
  newDeal.game.opens = table::kNewDealBarOpens;
  table::TableState lost = state(Screen::kScore);
  lost.lastGameWon = false;
  table::TableState won = state(Screen::kScore);
  won.lastGameWon = true;
  const Case cases[] = {
      {state(Screen::kSplash), ScreenKind::kContinue, "Showing Splash"},
      {state(Screen::kPlaying), ScreenKind::kPlaying, "Monitoring game"},
      {state(Screen::kHelp), ScreenKind::kReturnToGame, "Showing Splash"},
      {state(Screen::kPause), ScreenKind::kReturnToGame, "Showing Splash"},
      {state(Screen::kNewGamePrompt), ScreenKind::kNewGame, "Starting new game"},
      {state(Screen::kOkMessage), ScreenKind::kOkButton, "Starting new game"},
      {state(Screen::kLevelUp), ScreenKind::kLevelUp, "Level Up"},
      {state(Screen::kPlaying, table::Popup::kA), ScreenKind::kStripedPopup, "Showing window"},
      {state(Screen::kPlaying, table::Popup::kB), ScreenKind::kBluePopup, "Showing window"},
      {won, ScreenKind::kScore, "Showing Score"},
      {state(Screen::kPlaying), ScreenKind::kPlaying, "Monitoring game"},
      {lost, ScreenKind::kScore, "Showing Score"},
      {lost, ScreenKind::kScore, "Showing Score"},
  };
  for (const Case& c : cases) {
    Show(c.state);
    Look();
    EXPECT_STREQ(ScreenKindName(reader_.LastScreen()), ScreenKindName(c.kind))
        << table::FormatTableState(c.state);
    EXPECT_EQ(board_.statusText, c.status);
  }
  // The first score screen counts a game; the second one, after a game, too; once each.
  EXPECT_EQ(reader_.GamesPlayed(), 2);
  EXPECT_EQ(reader_.GamesWon(), 1);
  // The new-deal bar counts only while a fresh deal is armed.
  board_.rankUpState.newDealArmed = true;
  board_.rankUp = 1;
  Show(newDeal);
  Look();
  EXPECT_STREQ(ScreenKindName(reader_.LastScreen()), ScreenKindName(ScreenKind::kNewDealBar));
}

INSTANTIATE_TEST_SUITE_P(DisplayDepth, EveryScreen, ::testing::Values(32, 16));

TEST_F(TableOnDesktop, ReadsOpenEmptyCellsUnderTheNewDealBar) {
  // Both bonuses granted, then four cards opened before the first move: the bar shows over
  // the top of cell B.
  table::TableState state = RandomTableState(3, table::Preset::kRainy);
  state.game.bonusesGranted = table::kBonusCount;
  state.game.cells = {};
  state.game.moves = 0;
  state.game.opens = table::kNewDealBarOpens;
  ASSERT_TRUE(state.NewDealBarShown());
  const BoardLayout truth = ExpectedLayout(state.game);
  board_.expectedBoard = truth.columns;
  board_.expectedValid = true;
  Show(state);
  EXPECT_TRUE(Look()) << board_.statusText;
  EXPECT_EQ(FormatBoard(LayoutOf(board_)), FormatBoard(truth));
  EXPECT_EQ(board_.cells[1].rank, kRankPlaceholder);
}

// A window a few rows taller than the table puts the splash's help button above the lower
// half that the full search looks in; the plain gradient there must not pass for its
// darkened look.
TEST_F(TableOnDesktop, TheSplashGivesNoFalseAnchorWhenItsHelpButtonIsOutOfSight) {
  const Rect rect = *desk_.GetPlatform().windows.WindowRect(window_);
  desk_.MoveWindow(window_, Rect{rect.left, rect.top, rect.right, rect.bottom + 10});
  table::TableState splash = RandomTableState(5, table::Preset::kRainy);
  splash.screen = table::Screen::kSplash;
  Show(splash);
  Look();
  EXPECT_FALSE(reader_.AreaFound()) << reader_.Anchor().x << " " << reader_.Anchor().y;
}

TEST(Screenshots, OfA16BitDisplayAreToldApartAndReadAsSuch) {
  table::TableState state = RandomTableState(7, table::Preset::kRainy);
  state.popup = table::Popup::kA;
  const Image shot = CaptureTableFrame(state, 16);
  EXPECT_TRUE(LooksHighColour(shot));
  EXPECT_FALSE(LooksHighColour(CaptureTableFrame(state, 32)));
  const ReferenceImages images = ReferenceImages::BuiltIn();
  const ScreenshotReading reading =
      DescribeScreenshot(shot, ScreenshotDepth::kHighColour, images, EmbeddedGlyphTable());
  EXPECT_NE(reading.json.find(std::string("\"depth\":16,") + "\"anchor\":{\"x\":790,\"y\":600}," +
                              "\"screen\":\"" + ScreenKindName(ScreenKind::kStripedPopup) + "\""),
            std::string::npos)
      << reading.json;
}

TEST_F(TableOnDesktop, ReadsRandomStatesOnA16BitDisplay) {
  desk_.SetBitsPerPixel(16);
  for (int seed = 0; seed < kRandomStates / 20; ++seed) {
    const table::Preset preset = seed % 2 ? table::Preset::kClassic : table::Preset::kRainy;
    const table::TableState state = RandomTableState(static_cast<std::uint64_t>(seed), preset);
    const BoardLayout truth = ExpectedLayout(state.game);
    board_.expectedBoard = truth.columns;
    board_.expectedValid = true;
    Show(state);
    EXPECT_TRUE(Look()) << seed << ": " << board_.statusText;
    EXPECT_EQ(FormatBoard(LayoutOf(board_)), FormatBoard(truth)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace brovik
