#!/usr/bin/env python3
"""Writes planner_boards.txt: the planner benchmark corpus, in the board notation.

Boards come from seeded simulated games of four-suit Spider (two decks, ten columns, five
deals in the stock) played by a simple randomised player, sampled to cover opening deals,
mixed-suit mid-games with 0 to 5 empty columns, a suit fully visible, free cells holding cards,
the free column in play and long columns; then the boards the turn met in self-play, as
bench/pick_selfplay_boards.py picked them into planner_selfplay_boards.txt. The output is
deterministic; rerun it only to change the corpus on purpose, since benchmark results are
compared board by board, and the decision guard (planner/tests/corpus_answers.txt) needs the
answers of every board.
"""
import pathlib
import random
import sys

RANKS = "A23456789TJQK"  # notation letters for ranks 2 to 14 (index + 2)
SUITS = "dhsc"


def tok(card):
    rank, suit, up = card
    return RANKS[rank - 2] + SUITS[suit - 1] if up else "#"


class Game:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        deck = [(r, s, False) for s in range(1, 5) for r in range(2, 15)] * 2
        self.rng.shuffle(deck)
        self.cols = [[] for _ in range(10)]
        for i in range(54):
            self.cols[i % 10].append(deck[i])
        self.stock = deck[54:]
        for c in self.cols:
            self.flip(c)

    @staticmethod
    def flip(col):
        if col and not col[-1][2]:
            col[-1] = (col[-1][0], col[-1][1], True)

    @staticmethod
    def run_start(col):
        i = len(col) - 1
        while i > 0 and col[i - 1][2] and col[i - 1][1] == col[i][1] and col[i - 1][0] == col[i][0] + 1:
            i -= 1
        return i

    def moves(self):
        out = []
        for s, src in enumerate(self.cols):
            if not src:
                continue
            start = self.run_start(src)
            for i in range(start, len(src)):
                for t, dst in enumerate(self.cols):
                    if t == s:
                        continue
                    if not dst:
                        if i > 0:
                            out.append((s, i, t, 1 if not src[i - 1][2] else 0))
                    elif dst[-1][0] == src[i][0] + 1:
                        score = 3 if dst[-1][1] == src[i][1] else 1
                        if i > 0 and not src[i - 1][2]:
                            score += 2
                        out.append((s, i, t, score))
        return out

    def play(self, s, i, t):
        self.cols[t].extend(self.cols[s][i:])
        del self.cols[s][i:]
        self.flip(self.cols[s])
        col = self.cols[t]
        if len(col) >= 13:
            top = col[-13:]
            if all(c[2] and c[1] == top[0][1] and c[0] == 14 - k for k, c in enumerate(top)):
                del col[-13:]
                self.flip(col)

    def deal(self):
        if not self.stock or any(not c for c in self.cols):
            return False
        for c in self.cols:
            card = self.stock.pop()
            c.append((card[0], card[1], True))
        return True

    def step(self):
        moves = self.moves()
        if moves and self.rng.random() < 0.93:
            weights = [m[3] + 0.2 for m in moves]
            s, i, t, _ = self.rng.choices(moves, weights)[0]
            self.play(s, i, t)
            return True
        return self.deal()


def stock_field(game):
    deals = len(game.stock) // 10
    return ",".join("*" if k < deals else "-" for k in range(5))


def board_text(cols, count, cells, game):
    return "/".join("".join(tok(c) for c in col) or "-" for col in cols) + \
        f" {count} {cells[0]},{cells[1]} {stock_field(game)}"


def suit_visible(cols):
    for s in range(1, 5):
        seen = {c[0] for col in cols for c in col if c[2] and c[1] == s}
        if len(seen) == 13:
            return True
    return False


def snapshots(seed, steps):
    g = Game(seed)
    for n in range(steps):
        if not g.step():
            break
        yield n, g


def main():
    out = ["; Planner benchmark corpus: one board per line, '<name> <board>'.",
           "; Written by bench/make_planner_corpus.py; do not edit by hand."]
    for k in range(6):
        g = Game(1000 + k)
        out.append(f"opening-{k} " + board_text(g.cols + [[]], 10, "--", g))

    wanted = {f"empty{e}": 3 for e in range(6)}
    wanted.update({"suit-visible": 4, "long-column": 4, "cells": 4, "free-column": 4})
    found = {key: 0 for key in wanted}
    seed = 2000
    while any(found[k] < wanted[k] for k in wanted) and seed < 4000:
        seed += 1
        rng = random.Random(seed)
        stop = rng.randrange(30, 220)
        for n, g in snapshots(seed, stop + 1):
            if n != stop:
                continue
            cols = [list(c) for c in g.cols]
            empty = sum(1 for c in cols if not c)
            free = [[]]
            cells = "--"
            kind = None
            if empty <= 5 and found[f"empty{empty}"] < wanted[f"empty{empty}"]:
                kind = f"empty{empty}"
            elif empty < 2 and any(found[f"empty{e}"] < wanted[f"empty{e}"] for e in range(2, 6)):
                # Empty columns are rare in random play: clear the shortest columns, as if
                # their cards had gone into completed suits.
                target = next(e for e in range(2, 6) if found[f"empty{e}"] < wanted[f"empty{e}"])
                for c in sorted((c for c in cols if c), key=len)[: target - empty]:
                    c.clear()
                kind = f"empty{target}"
            elif suit_visible(cols) and found["suit-visible"] < wanted["suit-visible"]:
                kind = "suit-visible"
            elif max(len(c) for c in cols) >= 17 and found["long-column"] < wanted["long-column"]:
                kind = "long-column"
            elif found["cells"] < wanted["cells"]:
                kind = "cells"
                donors = [c for c in cols if len(c) >= 2 and c[-1][2]]
                picks = []
                for c in rng.sample(donors, min(2, len(donors))):
                    picks.append(tok(c.pop()))
                    Game.flip(c)
                cells = (picks + ["+", "+"])[:2]
            elif found["free-column"] < wanted["free-column"]:
                kind = "free-column"
                donors = [c for c in cols if len(c) >= 2 and Game.run_start(c) > 0]
                if donors:
                    c = rng.choice(donors)
                    i = Game.run_start(c)
                    free = [c[i:]]
                    del c[i:]
                    Game.flip(c)
                cells = "++"
            if kind is None:
                continue
            found[kind] += 1
            count = 11 if kind == "free-column" else 10
            out.append(f"{kind}-{found[kind]} " + board_text(cols + free, count, cells, g))
    if any(found[k] < wanted[k] for k in wanted):
        print("could not fill every category:", found, file=sys.stderr)
    selfplay = pathlib.Path(__file__).with_name("planner_selfplay_boards.txt")
    out.extend(selfplay.read_text().splitlines())
    print("\n".join(out))


if __name__ == "__main__":
    main()
