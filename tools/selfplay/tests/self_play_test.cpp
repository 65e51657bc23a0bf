#include "tools/selfplay/self_play.h"

#include <gtest/gtest.h>

#include "resources/embedded_resources.h"

namespace brovik::selfplay {
namespace {

TEST(Scratch, OneGame) {
  const ReferenceImages images = ReferenceImages::BuiltIn();
  GameConfig config;
  config.workerThread = false;
  config.logDecisions = true;
  const GameResult r = PlayGame(config, images, EmbeddedGlyphTable());
  for (size_t i = 0; i < r.decisions.size() && i < 60; ++i) {
    const auto& d = r.decisions[i];
    std::printf("%4d %8lld %-18s %d,%d,%d plan=%d res=%d %s\n", d.turn, (long long)d.time,
                DecisionName(d.record.decision), d.record.fromPile, d.record.fromIndex,
                d.record.toPile, d.record.planSteps, d.record.result, d.board.c_str());
  }
  std::printf(
      "end=%s suits=%d moves=%d presses=%d deals=%d turns=%d virt=%lld cpu=%.2f a=%d/%d t=%d/%d "
      "cons=%d\n",
      GameEndName(r.end), r.suitsCompleted, r.moves, r.presses, r.deals, r.turns,
      (long long)r.virtualMs, r.cpuSeconds, r.assistantPlayed, r.assistantWon, r.tablePlayed,
      r.tableWon, r.cardsConserved);
}

}  // namespace
}  // namespace brovik::selfplay
