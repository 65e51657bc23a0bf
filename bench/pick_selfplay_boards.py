#!/usr/bin/env python3
"""Turns the decisions recorded by scripts/record-planner-boards into planner corpus boards.

  pick_selfplay_boards.py stats DIR
      the planner time per decision (median, 99th percentile, maximum) over every recorded
      decision, per table kind and in all
  pick_selfplay_boards.py distinct DIR OUT
      every distinct board, once, in the corpus format ('<name> <board>'), for
      brovik_bench_planner --sweep; a board is named after its first decision
      (<preset>-<suits>-r<round>g<game>t<turn>: brovik-selfplay --seed <round> --game <game>
      replays it)
  pick_selfplay_boards.py pick DIR TIMES OUT [--slowest N] [--sample M] [--seed S]
      writes OUT (bench/planner_selfplay_boards.txt): the N boards slowest in TIMES (the
      output of brovik_bench_planner --sweep over the distinct boards, best of several runs),
      the slowest board of each game only (turns of one game in a row are near copies),
      then M boards drawn at random, with the seeded generator S, from all recorded decisions
      (so boards come as often as the turns meet them); a board already picked is drawn again.
      No board is picked or left out for its speed apart from the slowest.
"""
import argparse
import gzip
import json
import pathlib
import random
import statistics
import sys


def decisions(folder):
    """(kind, round, record) of every recorded decision, in file order."""
    for path in sorted(pathlib.Path(folder).glob("r*-*.jsonl.gz")):
        round_, preset, suits = path.name.split(".")[0].split("-")
        kind = f"{preset}-{suits}"
        with gzip.open(path, "rt") as lines:
            for line in lines:
                record = json.loads(line)
                if record["board"]:
                    yield kind, round_, record


def name_of(kind, round_, record):
    return f"{kind}-{round_}g{record['game']}t{record['turn']}"


def percentile(sorted_values, share):
    """Nearest-rank percentile of an ascending list."""
    rank = max(1, -(-len(sorted_values) * share // 100))
    return sorted_values[int(rank) - 1]


def figures(times):
    times = sorted(times)
    return (f"{len(times):8d} decisions  median {statistics.median(times):.3f} ms  "
            f"99th percentile {percentile(times, 99):.3f} ms  max {times[-1]:.3f} ms")


def stats(args):
    by_kind = {}
    everything = []
    games = set()
    for kind, round_, record in decisions(args.dir):
        by_kind.setdefault(kind, []).append(record["plannerMs"])
        everything.append(record["plannerMs"])
        games.add((kind, round_, record["game"]))
    for kind in sorted(by_kind):
        print(f"{kind:10s} {figures(by_kind[kind])}")
    print(f"{'all':10s} {figures(everything)}  ({len(games)} games)")
    slowest = sorted(((r["plannerMs"], name_of(k, n, r)) for k, n, r in decisions(args.dir)),
                     reverse=True)[:args.top]
    for ms, name in slowest:
        print(f"  {ms:8.3f} ms  {name}")


def distinct(args):
    seen = set()
    with open(args.out, "w") as out:
        for kind, round_, record in decisions(args.dir):
            if record["board"] in seen:
                continue
            seen.add(record["board"])
            out.write(f"{name_of(kind, round_, record)} {record['board']}\n")
    print(f"{len(seen)} distinct boards", file=sys.stderr)


def pick(args):
    boards = {}  # name -> board, first decisions only
    recorded = []  # the name of each decision's board
    first = {}
    for kind, round_, record in decisions(args.dir):
        name = first.setdefault(record["board"], name_of(kind, round_, record))
        boards[name] = record["board"]
        recorded.append(name)
    times = []
    with open(args.times) as lines:
        for line in lines:
            name, ms, _ = line.rstrip("\n").split("\t")[:3]
            times.append((float(ms), name))
    times.sort(reverse=True)
    chosen = []
    games = set()
    for _, name in times:
        game = name.rsplit("t", 1)[0]
        if len(chosen) < args.slowest and game not in games:
            games.add(game)
            chosen.append(name)
    rng = random.Random(args.seed)
    sampled = []
    while len(sampled) < args.sample:
        name = rng.choice(recorded)
        if name not in chosen and name not in sampled:
            sampled.append(name)
    with open(args.out, "w") as out:
        out.write("; Boards met by the turn in brovik-selfplay games (scripts/record-planner-boards),\n"
                  f"; picked by bench/pick_selfplay_boards.py: the {args.slowest} slowest for the\n"
                  "; planner benchmark's questions (one a game), then "
                  f"{args.sample} drawn at random (seed {args.seed}) from\n"
                  "; all recorded decisions. Names: <preset>-<suits>-r<run seed>g<game>t<turn>.\n")
        for name in chosen:
            out.write(f"slow-{name} {boards[name]}\n")
        for name in sampled:
            out.write(f"sample-{name} {boards[name]}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("stats")
    p.add_argument("dir")
    p.add_argument("--top", type=int, default=10)
    p.set_defaults(run=stats)
    p = sub.add_parser("distinct")
    p.add_argument("dir")
    p.add_argument("out")
    p.set_defaults(run=distinct)
    p = sub.add_parser("pick")
    p.add_argument("dir")
    p.add_argument("times")
    p.add_argument("out")
    p.add_argument("--slowest", type=int, default=12)
    p.add_argument("--sample", type=int, default=24)
    p.add_argument("--seed", type=int, default=9)
    p.set_defaults(run=pick)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
