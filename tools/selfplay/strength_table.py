#!/usr/bin/env python3
"""The strength table of docs/strength.md: brovik-selfplay over every preset and suit count.

    tools/selfplay/strength_table.py [--games 1000] [--seed 1] [--jobs 2]
                                     [--selfplay build/tools/selfplay/brovik-selfplay]
                                     [--out build/strength]

Runs the six (preset, suits) pairs one after another, keeps each run's JSON in --out, and
prints the table in Markdown. A pair whose JSON is already in --out for the same games and
seed is not played again, so an interrupted run picks up where it stopped.
"""
import argparse
import json
import os
import subprocess
import sys

PAIRS = [(preset, suits) for preset in ("rainy", "classic") for suits in (1, 2, 4)]


def run_pair(args, preset, suits):
    path = os.path.join(args.out, f"{preset}-{suits}.json")
    if os.path.exists(path):
        with open(path) as f:
            doc = json.load(f)
        if doc["seed"] == args.seed and doc["summary"]["games"] == args.games:
            return doc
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
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    rows = []
    for preset, suits in PAIRS:
        s = run_pair(args, preset, suits)["summary"]
        rows.append(
            f"| {preset} | {suits} | {s['games']} | {s['won']} | "
            f"{100 * s['winRate']:.1f} % ({100 * s['winRateLow']:.1f} to "
            f"{100 * s['winRateHigh']:.1f} %) | {s['suitsPerGame']:.2f} | {s['movesPerGame']:.1f} | "
            f"{s['virtualSecondsPerGame'] / 60:.1f} min | {s['cpuSecondsPerGame']:.2f} s | "
            f"{s['faults']} |")
    print("| preset | suits | games | won | win rate (95 % interval) | suits completed per game "
          "| moves per game | virtual time per game | CPU per game | faults |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
