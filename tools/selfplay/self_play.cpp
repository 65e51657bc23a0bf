#include "tools/selfplay/self_play.h"

#include <time.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "model/notation.h"
#include "platform/random.h"
#include "platform/sim/sim_desktop.h"
#include "play/engine.h"
#include "table/sim_table_window.h"
#include "table/table_renderer.h"
#include "table/table_state_text.h"

namespace brovik::selfplay {

namespace {

// Where the table's window lies on the desktop.
constexpr brovik::Point kTableTopLeft{460, 16};
// The purpose under which a game's seed is derived from the run's seed.
constexpr const char* kGameSeedPurpose = "self-play game";
// The practice table's window client, drawing each distinct frame once: it gives the desktop
// a frame version, so captures between two changes of what the table shows (most of them: a
// turn looks at the table two to four times) copy the frame kept from the first. A frame is a
// function of the table's state, which its text form and the dragged run describe completely.
class FrameKeepingTableClient final : public table::TableWindowClient {
 public:
  using TableWindowClient::TableWindowClient;

  void Paint(Image& canvas) override {
    const table::TableState state = State();
    Image frame = table::RenderTable(state);
    if (frame.Width() == canvas.Width() && frame.Height() == canvas.Height())
      canvas = std::move(frame);
    else
      canvas.Blit(frame, 0, 0);
    if (state.screen == table::Screen::kScore) ++scoreFrames_;
  }

  std::optional<std::uint64_t> FrameVersion() override {
    const table::TableState state = State();
    std::string key = table::FormatTableState(state);
    if (state.drag)
      key += " drag " + std::to_string(state.drag->pile) + " " + std::to_string(state.drag->index) +
             " " + std::to_string(state.drag->grabOffset.x) + " " +
             std::to_string(state.drag->grabOffset.y);
    if (key != frameKey_) {
      frameKey_ = std::move(key);
      ++version_;
    }
    return version_;
  }

  // Frames of the score screen that a capture painted (a window whose paint is held, or that
  // is closed or minimised, is not painted; a frame is painted once, for the first capture
  // that shows it): zero when no capture showed the score screen.
  int ScoreFrames() const { return scoreFrames_.load(); }

 private:
  std::atomic<int> scoreFrames_{0};
  std::string frameKey_;
  std::uint64_t version_ = 0;
};

// A top-level window of the desktop showing the table's client, in the foreground, with the
// table's clock running (as table::HostTable does).
WindowId OpenTableWindow(sim::SimDesktop& desktop,
                         const std::shared_ptr<table::TableWindowClient>& client,
                         const brovik::Rect& rect) {
  sim::WindowSpec spec;
  spec.className = table::kTableWindowClass;
  spec.title = "Brovik practice table";
  spec.rect = rect;
  spec.colour = table::palette::kPage;
  const WindowId window = desktop.CreateWindow(spec, client);
  desktop.SetForegroundWindow(window);
  std::weak_ptr<table::TableWindowClient> weak = client;
  desktop.SetTimer(
      window, table::kSimTableTickMs,
      [weak] {
        if (auto c = weak.lock()) c->Advance(table::kSimTableTickMs);
      },
      table::kSimTableTickMs);
  return window;
}

// The table in its window, with the frame-keeping client.
table::HostedTable HostTable(sim::SimDesktop& desktop, const table::TableOptions& options) {
  std::shared_ptr<table::TableWindowClient> client =
      std::make_shared<FrameKeepingTableClient>(options);
  const brovik::Rect rect{kTableTopLeft.x, kTableTopLeft.y,
                          kTableTopLeft.x + table::layout::kWindowWidth,
                          kTableTopLeft.y + table::layout::kWindowHeight};
  return table::HostedTable{OpenTableWindow(desktop, client, rect), client};
}

// Cards of the two decks, without the bonus cards.
constexpr int kDeckCards = table::kDeckCardCount;

// Collects the turns of one game. Runs on the thread of the turns; read after it has ended.
class GameObserver final : public TurnObserver {
 public:
  GameObserver(Clock& clock, Tick start, bool log) : clock_(clock), start_(start), log_(log) {}

  void BoardRead(const Board& board) override {
    if (log_) board_ = FormatBoard(LayoutOf(board));
  }
  void PlannerStarts(const Board& board) override {
    if (log_ && !planned_) board_ = FormatBoard(LayoutOf(board));
    planned_ = true;
    plannerStart_ = ThreadCpuSeconds();
  }
  void PlannerEnds() override { plannerSeconds_ += ThreadCpuSeconds() - plannerStart_; }
  void TurnEnds(const Board& /*board*/, const TurnRecord& record) override {
    ++turns;
    const double ms = plannerSeconds_ * 1000.0;
    if (planned_) plannerMs.push_back(ms);
    if (log_)
      decisions.push_back(DecisionLine{turns, clock_.TickCount() - start_, std::move(board_),
                                       record, planned_ ? ms : 0.0});
    board_.clear();
    planned_ = false;
    plannerSeconds_ = 0;
    threadCpuSeconds = ThreadCpuSeconds();
  }

  int turns = 0;
  std::vector<double> plannerMs;
  std::vector<DecisionLine> decisions;
  double threadCpuSeconds = 0;  // of the thread of the turns, at the end of its last turn

 private:
  Clock& clock_;
  Tick start_;
  bool log_;
  std::string board_;
  bool planned_ = false;
  double plannerStart_ = 0;
  double plannerSeconds_ = 0;
};

int CardsOnTable(const table::GameState& game) {
  int n = table::kRunLength * game.completedSuits;
  for (const auto& column : game.columns)
    for (const table::TableCard& card : column) n += card.bonus ? 0 : 1;
  for (const auto& cell : game.cells) n += cell && !cell->bonus ? 1 : 0;
  for (const table::StockSlot& slot : game.slots)
    for (const table::TableCard& card : slot.cards) n += card.bonus ? 0 : 1;
  return n;
}

// What the hosting thread learns from looking at the table.
struct TableWatch {
  int startPlayed = 0;
  int startWon = 0;
  int suits = 0;
  bool ended = false;  // the game's score screen has come
  bool won = false;
  bool done = false;  // ... and the assistant has gone on to the next deal
  bool conserved = true;

  void Look(const table::TableState& state) {
    if (state.gamesPlayed == startPlayed) {
      suits = state.game.completedSuits;
      if (CardsOnTable(state.game) != kDeckCards) conserved = false;
      return;
    }
    if (!ended) {
      ended = true;
      won = state.lastGameWon;
      if (won) suits = table::kSuitsToWin;
    }
    done = state.screen == table::Screen::kPlaying;
  }
};

}  // namespace

const char* GameEndName(GameEnd end) {
  switch (end) {
    case GameEnd::kWon:
      return "won";
    case GameEnd::kLostOnScore:
      return "lost on the score screen";
    case GameEnd::kNewGameWhenStuck:
      return "new game when stuck";
    case GameEnd::kSafetyLimit:
      return "safety limit";
    case GameEnd::kStopped:
      return "stopped with a reason";
  }
  return "?";
}

std::uint64_t GameSeed(std::uint64_t runSeed, int game) {
  return DeriveSeed(runSeed ^ MixBits(static_cast<std::uint64_t>(game)), kGameSeedPurpose);
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct GameSession::Parts {
  GameConfig config;
  GameResult result;
  std::unique_ptr<sim::SimDesktop> desktop;
  table::HostedTable hosted;
  std::shared_ptr<FrameKeepingTableClient> frames;  // hosted.client
  TableWatch watch;
  Tick start = 0;
  std::unique_ptr<GameObserver> observer;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<FaultPlay> faults;

  Clock& GetClock() { return desktop->GetPlatform().clock; }
  bool TimeUp() { return GetClock().TickCount() - start >= config.safetyLimitMs; }
};

GameSession::GameSession(const GameConfig& config, const ReferenceImages& images,
                         std::span<const std::int32_t> glyphTable)
    : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  p.config = config;
  p.result.game = config.game;
  p.result.seed = GameSeed(config.runSeed, config.game);

  sim::SimOptions options;
  options.width = kDesktopWidth;
  options.height = kDesktopHeight;
  options.bitsPerPixel = config.desktopBits;
  options.seed = p.result.seed;
  p.desktop = std::make_unique<sim::SimDesktop>(options);

  table::TableOptions tableOptions;
  tableOptions.seed = p.result.seed;
  tableOptions.preset = config.preset;
  tableOptions.suits = config.suits;
  tableOptions.popups = config.popups;
  tableOptions.splash = true;
  p.hosted = HostTable(*p.desktop, tableOptions);
  p.frames = std::static_pointer_cast<FrameKeepingTableClient>(p.hosted.client);
  // Game k is the (k mod 3)-th game of its session, so every third game goes on through the
  // level-up screen as the table shows it after every third game.
  p.hosted.client->With([&](table::Table& t) {
    table::TableState state = t.State();
    state.gamesPlayed = config.game % table::kGamesPerLevel;
    t = table::Table(state);
  });
  const table::TableState first = p.hosted.client->State();
  p.watch.startPlayed = first.gamesPlayed;
  p.watch.startWon = first.gamesWon;

  p.start = p.GetClock().TickCount();
  p.engine = std::make_unique<Engine>(p.desktop->GetPlatform(), images, glyphTable);
  p.observer = std::make_unique<GameObserver>(p.GetClock(), p.start, config.logDecisions);
  Board& board = p.engine->GetBoard();
  board.autoPlay = 1;
  board.turnPeriod = config.turnPeriodMs;
  board.useFreeCell = 1;
  board.useFreeColumn = 1;
  board.newGameIfStuck = 1;
  board.alwaysPlayAgain = 1;
  p.engine->Turns().SetObserver(p.observer.get());
  // What the worker does first when it starts.
  board.ResetGameState();
  if (config.faultRate > 0) {
    sim::SimDesktop& desktop = *p.desktop;
    std::shared_ptr<table::TableWindowClient> client = p.hosted.client;
    p.faults = std::make_unique<FaultPlay>(desktop, p.hosted, *p.engine, config.faultRate,
                                           [&desktop, client](const brovik::Rect& rect) {
                                             return OpenTableWindow(desktop, client, rect);
                                           });
  }
}

GameSession::~GameSession() {
  if (parts_) {
    parts_->faults.reset();
    parts_->engine.reset();
    parts_->desktop.reset();
  }
}

bool GameSession::Over() const {
  return parts_->watch.done || parts_->TimeUp() || (parts_->faults && parts_->faults->Stalled());
}

bool GameSession::Step() {
  Parts& p = *parts_;
  if (Over()) return false;
  p.engine->Worker().RunCycle();
  p.watch.Look(p.hosted.client->State());
  return !Over();
}

void GameSession::PlayToEnd() {
  Parts& p = *parts_;
  if (p.faults) {
    p.faults->Play([&p] {
      p.watch.Look(p.hosted.client->State());
      return p.watch.done || p.TimeUp();
    });
    return;
  }
  if (!p.config.workerThread) {
    while (Step()) {
    }
    return;
  }
  Clock& clock = p.GetClock();
  const ClockThread registration = clock.RegisterThread();
  p.engine->Worker().StartWorker();
  while (!Over()) {
    clock.Sleep(kTableLookPeriodMs);
    p.watch.Look(p.hosted.client->State());
  }
  p.engine->Worker().StopWorker();
}

int GameSession::Turns() const {
  return parts_->observer->turns;
}

double GameSession::WorkerThreadCpuSeconds() const {
  return parts_->config.workerThread || parts_->faults ? parts_->observer->threadCpuSeconds : 0.0;
}

GameResult GameSession::Finish() {
  Parts& p = *parts_;
  GameResult& result = p.result;
  const table::TableState last = p.hosted.client->State();
  const ExecutionCounts& counts = p.engine->Executor().Counts();
  const TableWatch& watch = p.watch;
  result.virtualMs = p.GetClock().TickCount() - p.start;
  result.suitsCompleted = watch.suits;
  result.moves = counts.moves;
  result.presses = counts.presses;
  result.deals = counts.deals;
  result.turns = p.observer->turns;
  result.assistantPlayed = p.engine->GamesPlayed();
  result.assistantWon = p.engine->GamesWon();
  result.tablePlayed = last.gamesPlayed - watch.startPlayed;
  result.tableWon = last.gamesWon - watch.startWon;
  result.cardsConserved = watch.conserved;
  result.scoreNeverSeen =
      p.faults && result.assistantPlayed < result.tablePlayed && p.frames->ScoreFrames() == 0;
  if (p.faults) result.faults = p.faults->Finish(watch.done);
  result.end = p.faults && p.faults->Stalled() ? GameEnd::kStopped
               : !watch.ended                  ? GameEnd::kSafetyLimit
               : watch.won                     ? GameEnd::kWon
               : counts.newGamePresses > 0     ? GameEnd::kNewGameWhenStuck
                                               : GameEnd::kLostOnScore;
  result.plannerMs = std::move(p.observer->plannerMs);
  result.decisions = std::move(p.observer->decisions);
  return std::move(result);
}

GameResult PlayGame(const GameConfig& config, const ReferenceImages& images,
                    std::span<const std::int32_t> glyphTable) {
  const double cpuStart = ThreadCpuSeconds();
  GameResult result;
  double workerCpu = 0;
  {
    GameSession session(config, images, glyphTable);
    session.PlayToEnd();
    workerCpu = session.WorkerThreadCpuSeconds();
    result = session.Finish();
  }
  result.cpuSeconds = ThreadCpuSeconds() - cpuStart + workerCpu;
  return result;
}

}  // namespace brovik::selfplay
