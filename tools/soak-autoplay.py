#!/usr/bin/env python3
"""Soak: a long autoplay run, best in the sanitizer build, that must end cleanly and keep the rules.

  tools/soak-autoplay.py GAME [--games N] [--seed S]      (defaults: 300 games, seed 1)

Runs GAME --headless --autoplay N --seed S --trace FILE in a fresh data folder, with LeakSanitizer
on (and the repository's suppressions) when GAME is a sanitizer build. Fails when the run does not
exit 0, when a sanitizer reports anything, or when tools/check-trace.py finds a fault in the trace
(N game-overs, each with its popup, every drop fitting). Prints the games, moves, peak memory and
the time it took.
"""

import argparse
import json
import os
import resource
import subprocess
import sys
import tempfile
import time

TOOLS = os.path.dirname(os.path.abspath(__file__))
REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("game")
    parser.add_argument("--games", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    usage = subprocess.run([args.game, "--help"], stdout=subprocess.PIPE, text=True, check=False).stdout
    if "--trace" not in usage:
        # The soak is judged by its trace; a build from before --trace has nothing to judge.
        print("soak: %s has no --trace: skipped" % args.game)
        return 0
    environment = dict(os.environ)
    environment.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    environment.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    environment.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(os.path.dirname(TOOLS), "tests", "lsan.supp"))
    with tempfile.TemporaryDirectory(prefix="tilvane-soak-") as scratch:
        trace = os.path.join(scratch, "trace.jsonl")
        start = time.monotonic()
        run = subprocess.run([args.game, "--headless", "--autoplay", str(args.games), "--seed", str(args.seed),
                              "--data-dir", os.path.join(scratch, "data"), "--trace", trace],
                             env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             errors="replace", check=False)
        seconds = time.monotonic() - start
        peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        faults = []
        if run.returncode != 0:
            faults.append("the run exited with status %d" % run.returncode)
        reported = [line for line in run.stderr.splitlines() if any(report in line for report in REPORTS)]
        if reported:
            faults.append("sanitizer report: " + reported[0])
        check = subprocess.run([sys.executable, os.path.join(TOOLS, "check-trace.py"), trace, "--games",
                                str(args.games), "--all-fit"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True, check=False)
        if check.returncode != 0:
            faults.append("the trace breaks the rules:\n" + check.stderr.strip())
        summary = json.loads(check.stdout) if check.stdout.strip() else {}
        game_seconds = 0.0
        if os.path.exists(trace):
            with open(trace, encoding="utf-8") as lines:
                for line in lines:
                    try:
                        game_seconds = json.loads(line).get("t", game_seconds)
                    except ValueError:
                        pass
        print("soak: %s games, %s moves, %.0f s of game time in %.1f s, peak memory %.1f MiB"
              % (summary.get("games"), summary.get("moves"), game_seconds, seconds, peak_kib / 1024.0))
        for fault in faults:
            print("soak: " + fault, file=sys.stderr)
        if faults:
            sys.stderr.write(run.stderr[-4000:])
        return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
