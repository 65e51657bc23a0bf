#!/usr/bin/env python3
"""The strength table of docs/strength.md: brovik-selfplay over every preset and suit count.

    tools/selfplay/strength_table.py [--games 1000] [--seed 1] [--jobs 2]
                                     [--selfplay build/tools/selfplay/brovik-selfplay]
                                     [--out build/strength] [--doc docs/strength.md] [--existing]

Runs the six (preset, suits) pairs one after another, keeps each run's JSON in --out, and
prints the table in Markdown (with --doc, writes the whole page of docs/strength.md instead).
A pair whose JSON is already in --out for the same games and seed is not played again, so an
interrupted run picks up where it stopped.
"""
import argparse
import json
import os
import subprocess
import sys

PAIRS = [(preset, suits) for preset in ("rainy", "classic") for suits in (1, 2, 4)]


DOC = """# Playing strength

How strong the assistant plays, measured by `brovik-selfplay`: the real engine (window search,
screen reading, turns, mouse input, the worker's timing) against the practice table on the
simulated desktop, in virtual time, with the settings of a fresh installation (turn period
1000 ms, free cells and the free column used, a new game when stuck, pop-ups on). Game k of a
run plays the deal derived from the run's seed and k, so every figure below can be reproduced,
and any single game replayed with `brovik-selfplay --seed S --game k`.

This is brain level 1, the planner as built: the baseline that later levels must beat.

The table below comes from up to {games} games per preset and suit count (the games column
says how many are behind each row), run seed {seed}, made by

    tools/selfplay/strength_table.py --games {games} --seed {seed} --jobs 2 --doc docs/strength.md

(after building `brovik-selfplay`; the JSON of each run stays in `build/strength`, and an
interrupted run goes on where it stopped). The win rate's interval is the 95 % Wilson score
interval. Suits completed counts the suits a game sent home (8 for a won game); moves are the
card moves the assistant dragged. CPU per game is that of one job on this machine, shared with
other work while it ran, so it is an upper bound. Faults (games that reached the safety limit,
counters that differ from the table's, cards lost) must be zero.

{table}
{note}"""

# The number of games per row the table is meant to rest on.
FULL_GAMES = 1000
PRELIMINARY_NOTE = """
These rows rest on {games} games each, too few for a firm baseline: the table meant to rest on
{full} games per row comes from the same command with `--games {full}` (some three to four hours of
one core on this machine).
"""


def run_pair(args, preset, suits):
    path = os.path.join(args.out, f"{preset}-{suits}.json")
    if os.path.exists(path):
        with open(path) as f:
            doc = json.load(f)
        if args.existing or (doc["seed"] == args.seed and doc["summary"]["games"] == args.games):
            return doc
    if args.existing:
        return None
    command = [args.selfplay, "--games", str(args.games), "--seed", str(args.seed),
               "--preset", preset, "--suits", str(suits), "--jobs", str(args.jobs),
               "--json", path + ".part"]
    print(" ".join(command), file=sys.stderr, flush=True)
    result = subprocess.run(command, stdout=sys.stderr)
    if result.returncode not in (0, 1):  # 1: the run finished with faults, which the table shows
        sys.exit(f"{command[0]} failed with status {result.returncode}")
    os.replace(path + ".part", path)
    with open(path) as f:
        return json.load(f)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--games", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--selfplay", default="build/tools/selfplay/brovik-selfplay")
    parser.add_argument("--out", default="build/strength")
    parser.add_argument("--doc", help="write the page of docs/strength.md to this file")
    parser.add_argument("--existing", action="store_true",
                        help="play nothing: the table of the runs already in --out, whatever "
                             "their number of games")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    table = strength_table(args)
    if args.doc:
        with open(args.doc, "w") as f:
            note = (PRELIMINARY_NOTE.format(games=args.games, full=FULL_GAMES)
                    if args.games < FULL_GAMES else "")
            f.write(DOC.format(games=args.games, seed=args.seed, table=table, note=note))
    else:
        print(table)


def strength_table(args):
    rows = []
    for preset, suits in PAIRS:
        doc = run_pair(args, preset, suits)
        if doc is None:
            rows.append(f"| {preset} | {suits} | not measured yet | | | | | | | |")
            continue
        s = doc["summary"]
        rows.append(
            f"| {preset} | {suits} | {s['games']} | {s['won']} | "
            f"{100 * s['winRate']:.1f} % ({100 * s['winRateLow']:.1f} to "
            f"{100 * s['winRateHigh']:.1f} %) | {s['suitsPerGame']:.2f} | {s['movesPerGame']:.1f} | "
            f"{s['virtualSecondsPerGame'] / 60:.1f} min | {s['cpuSecondsPerGame']:.2f} s | "
            f"{s['faults']} |")
    return "\n".join(
        ["| preset | suits | games | won | win rate (95 % interval) | suits completed per game "
         "| moves per game | virtual time per game | CPU per game | faults |",
         "|---|---|---|---|---|---|---|---|---|---|"] + rows)


if __name__ == "__main__":
    main()
