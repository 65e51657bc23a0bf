#pragma once
// One game of the assistant against the practice table, headless: the table as a window of a
// simulated desktop, the real engine on that desktop (window search, screen reading, turns,
// mouse input, the worker's timing), all in virtual time. A game follows from its seed alone,
// so any game of a run can be replayed by itself.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "play/turn_controller.h"
#include "recognition/reference_images.h"
#include "table/table_game.h"
#include "tools/selfplay/fault_play.h"

namespace brovik::selfplay {

// How a game ended.
enum class GameEnd : std::uint8_t {
  kWon,               // the table's score screen showed a win
  kLostOnScore,       // a lost game's score screen the assistant did not ask for
  kNewGameWhenStuck,  // the assistant found no move and asked for a new game
  kSafetyLimit,       // the game did not end within the safety limit: a fault
  kStopped,           // (faulted games) stopped for want of progress, with a reason shown
};
inline constexpr int kGameEndKinds = 5;
const char* GameEndName(GameEnd end);

// Every game ends well within this much virtual time; one that does not is stopped and counted
// as a fault. A game of a few hundred moves at about two seconds each takes 10 to 20 minutes.
inline constexpr Tick kSafetyLimitMs = Tick{3} * 60 * 60 * 1000;  // three hours

// The simulated desktop the games run on.
inline constexpr int kDesktopWidth = 1920;
inline constexpr int kDesktopHeight = 1080;
inline constexpr int kDesktopBits = 24;

// How often the thread that hosts a game looks at the table while the engine's worker thread
// plays it (GameConfig::workerThread).
inline constexpr Tick kTableLookPeriodMs = 100;

// The assistant's defaults: the settings a fresh installation plays with.
inline constexpr std::uint32_t kDefaultTurnPeriodMs = 1000;

struct GameConfig {
  std::uint64_t runSeed = 1;
  int game = 0;  // k: the game's seed is derived from the run seed and k
  table::Preset preset = table::Preset::kRainy;
  int suits = 4;
  std::uint32_t turnPeriodMs = kDefaultTurnPeriodMs;
  bool popups = true;
  int desktopBits = kDesktopBits;
  Tick safetyLimitMs = kSafetyLimitMs;
  // Run the turns on the engine's worker thread (true), or the same worker cycles on the
  // calling thread.
  bool workerThread = false;
  // Keep every decision with its board (for --moves).
  bool logDecisions = false;
  // Above 0: the desktop's fault injector disturbs the game with this probability at each
  // opportunity, the worker thread plays, and the invariants are checked (fault_play.h).
  double faultRate = 0;
};

// One turn's decision, with the board it was made on.
struct DecisionLine {
  int turn = 0;
  Tick time = 0;  // virtual milliseconds since the game began
  std::string board;
  TurnRecord record;
  double plannerMs = 0;  // CPU time of the planner in this turn
};

struct GameResult {
  int game = 0;
  std::uint64_t seed = 0;
  GameEnd end = GameEnd::kSafetyLimit;
  int suitsCompleted = 0;
  int moves = 0;    // card moves the assistant dragged
  int presses = 0;  // presses on closed cards, cells and placeholders
  int deals = 0;
  int turns = 0;
  Tick virtualMs = 0;
  double cpuSeconds = 0;
  // Games counted by the assistant at the score screen, and by the table itself, in this game.
  int assistantPlayed = 0;
  int assistantWon = 0;
  int tablePlayed = 0;
  int tableWon = 0;
  // Faulted games: the table counted a game whose score screen no capture ever showed (a fault
  // held the window's paint, hid or closed the window, or carried the game past the screen
  // before the assistant's next look). No reading of the screen can count such a game, so it
  // is counted apart from the counters that differ.
  bool scoreNeverSeen = false;
  // Every card of the two decks was somewhere on the table at every look.
  bool cardsConserved = true;
  // Planner CPU time of each turn that planned, in milliseconds.
  std::vector<double> plannerMs;
  std::vector<DecisionLine> decisions;
  // Faulted games: the faults met, how the game went through them, the invariants broken.
  FaultOutcome faults;
};

// One game in progress: the desktop, the table, the engine.
class GameSession {
 public:
  GameSession(const GameConfig& config, const ReferenceImages& images,
              std::span<const std::int32_t> glyphTable);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // One worker cycle on the calling thread (whatever config.workerThread says), then a look at
  // the table. False once the game is over (or the safety limit reached).
  bool Step();
  bool Over() const;
  // Plays to the end as config.workerThread asks.
  void PlayToEnd();
  int Turns() const;
  // CPU time of the engine's worker thread, when it played.
  double WorkerThreadCpuSeconds() const;
  // What the game came to (everything but cpuSeconds). Once.
  GameResult Finish();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The seed of game k of a run.
std::uint64_t GameSeed(std::uint64_t runSeed, int game);

// Plays one game. `images` and `glyphTable` are the engine's references (shared, read-only).
GameResult PlayGame(const GameConfig& config, const ReferenceImages& images,
                    std::span<const std::int32_t> glyphTable);

// CPU time of the calling thread, in seconds.
double ThreadCpuSeconds();

}  // namespace brovik::selfplay
