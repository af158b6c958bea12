#!/usr/bin/env python3
"""Checks that a --trace file of a headless run keeps the game's rules.

  tools/check-trace.py TRACE [--games N] [--all-fit]

Replays the trace: every deal sets the board and the tray, every fitting drop is placed on that
board and its completed lines cleared, and the next board record must show the same cells. It
checks that
  - every line is a JSON object with a game time "t" (never going back) and a kind "ev", the run
    starts with "start" and ends with "quit";
  - a fitting drop fits the board and its block is still in the tray, its score is the block's
    cells plus 10 per line the replay completes, and the board after it is the replay's;
  - the scores of a game add up: the score a game starts with plus every drop's points is the
    score its "gameover" reports; the best score is the maximum so far;
  - every game ends with a game-over, and the game-over popup opens after each;
  - with --games, there are exactly N game-overs; with --all-fit, no drop was refused.
Prints one summary line (JSON) and exits 0, or prints each fault and exits 1.
"""

import argparse
import json
import sys

ROWS, COLUMNS = 19, 10
BOARD_ROWS = range(5, 15)


def decode_matrix(text):
    """The game's matrix text: values row-major, 16 to a 64-bit word, 4 bits each, low nibble first."""
    values = []
    for word in text.split(",") if text else []:
        number = int(word)
        for i in range(16):
            values.append((number >> (4 * i)) & 15)
    values = values[: ROWS * COLUMNS]
    values += [0] * (ROWS * COLUMNS - len(values))
    return [values[r * COLUMNS:(r + 1) * COLUMNS] for r in range(ROWS)]


def occupied(board):
    return [[v >= 2 for v in row] for row in board]


def block_cells(block):
    return [(r, c) for r in range(ROWS) for c in range(COLUMNS) if block[r][c] != 0]


class Checker:
    def __init__(self):
        self.faults = []
        self.games = 0
        self.moves = 0
        self.refused = 0
        self.board = None
        self.tray = [None, None, None]
        self.score = None       # the running score of the game in progress; None between games
        self.best = None        # the best score reported so far
        self.awaiting_popup = 0
        self.expect_board = None
        self.pending_score = None
        self.last_t = None
        self.scores = []

    def fault(self, line, message):
        self.faults.append("line %d: %s" % (line, message))

    def event(self, line, record):
        kind = record["ev"]
        handler = getattr(self, "on_" + kind, None)
        if handler is not None:
            handler(line, record)

    def on_game(self, line, record):
        if self.score is not None:
            self.fault(line, "a game starts while the one before has not ended")
        self.score = record["score"]

    def on_deal(self, line, record):
        self.board = decode_matrix(record["board"])
        self.tray = [None if released else decode_matrix(text)
                     for text, released in zip(record["tray"], record["released"])]

    def on_drop(self, line, record):
        if self.pending_score is not None:
            self.fault(line, "a drop before the previous one was scored")
        if not record["fits"]:
            self.refused += 1
            return
        self.moves += 1
        slot, row_offset, column_offset = record["slot"], record["rowOffset"], record["columnOffset"]
        if self.board is None or not 0 <= slot < len(self.tray) or self.tray[slot] is None:
            self.fault(line, "a fitting drop of slot %s, which holds no block" % slot)
            return
        cells = block_cells(self.tray[slot])
        board = [row[:] for row in self.board]
        for r, c in cells:
            r2, c2 = r + row_offset, c + column_offset
            if not (0 <= r2 < ROWS and 0 <= c2 < COLUMNS) or board[r2][c2] != 1:
                self.fault(line, "a fitting drop of slot %d at (%d, %d) does not fit the board"
                           % (slot, row_offset, column_offset))
                return
            board[r2][c2] = 2
        full_rows = [r for r in BOARD_ROWS if all(board[r][c] >= 2 for c in range(COLUMNS))]
        full_columns = [c for c in range(COLUMNS) if all(board[r][c] >= 2 for r in BOARD_ROWS)]
        for r in full_rows:
            for c in range(COLUMNS):
                board[r][c] = 1
        for c in full_columns:
            for r in BOARD_ROWS:
                board[r][c] = 1
        self.tray[slot] = None
        self.pending_score = (len(cells) + 10 * (len(full_rows) + len(full_columns)), full_rows,
                              sorted(full_columns))
        self.expect_board = board
        self.board = board

    def on_score(self, line, record):
        if self.score is None:
            self.fault(line, "a drop scored outside a game")
            return
        if self.pending_score is not None:
            points, rows, columns = self.pending_score
            if (record["points"], sorted(record["rows"]), sorted(record["columns"])) != (points, rows, columns):
                self.fault(line, "score %s rows %s columns %s; the drop makes %d rows %s columns %s"
                           % (record["points"], record["rows"], record["columns"], points, rows, columns))
        self.pending_score = None
        self.score += record["points"]

    def on_board(self, line, record):
        if self.expect_board is not None and occupied(decode_matrix(record["matrix"])) != occupied(self.expect_board):
            self.fault(line, "the board after the drop is not the one its cells and lines make")
        self.expect_board = None

    def on_gameover(self, line, record):
        if self.score is None:
            self.fault(line, "a game-over outside a game")
        elif record["score"] != self.score:
            self.fault(line, "game-over score %s; the game's drops add up to %s" % (record["score"], self.score))
        best = record["best"]
        if self.best is None:
            if best < record["score"]:
                self.fault(line, "best %s below the score %s" % (best, record["score"]))
        elif best != max(self.best, record["score"]):
            self.fault(line, "best %s; the maximum so far is %s" % (best, max(self.best, record["score"])))
        self.best = best
        self.scores.append(record["score"])
        self.games += 1
        self.score = None
        self.awaiting_popup += 1

    def on_popup(self, line, record):
        if record["name"] == "PopupOutOfMove" and record["state"] == "shown" and self.awaiting_popup > 0:
            self.awaiting_popup -= 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("trace")
    parser.add_argument("--games", type=int, help="the number of game-overs the run must have")
    parser.add_argument("--all-fit", action="store_true", help="every drop must fit")
    args = parser.parse_args()

    checker = Checker()
    kinds = []
    with open(args.trace, encoding="utf-8") as trace:
        for number, text in enumerate(trace, 1):
            try:
                record = json.loads(text)
            except ValueError:
                checker.fault(number, "not JSON")
                continue
            if not isinstance(record, dict) or not isinstance(record.get("t"), (int, float)) or \
                    not isinstance(record.get("ev"), str):
                checker.fault(number, "not an object with a number \"t\" and a text \"ev\"")
                continue
            if checker.last_t is not None and record["t"] < checker.last_t:
                checker.fault(number, "game time goes back")
            checker.last_t = record["t"]
            kinds.append(record["ev"])
            try:
                checker.event(number, record)
            except (KeyError, TypeError, ValueError) as error:
                checker.fault(number, "%s record with a missing or bad field (%s)" % (record["ev"], error))

    if not kinds or kinds[0] != "start":
        checker.faults.append("the trace does not begin with start")
    if not kinds or kinds[-1] != "quit":
        checker.faults.append("the trace does not end with quit")
    if checker.score is not None:
        checker.faults.append("the last game did not end with a game-over")
    if checker.awaiting_popup:
        checker.faults.append("%d game-over(s) without the game-over popup opening" % checker.awaiting_popup)
    if args.games is not None and checker.games != args.games:
        checker.faults.append("%d game-overs, not %d" % (checker.games, args.games))
    if args.all_fit and checker.refused:
        checker.faults.append("%d drop(s) did not fit" % checker.refused)

    for fault in checker.faults:
        print("%s: %s" % (args.trace, fault), file=sys.stderr)
    print(json.dumps({"games": checker.games, "moves": checker.moves, "refused": checker.refused,
                      "best": checker.best, "scores": checker.scores, "faults": len(checker.faults)}))
    return 1 if checker.faults else 0


if __name__ == "__main__":
    sys.exit(main())
