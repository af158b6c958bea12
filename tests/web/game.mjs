// Playing the game through the page's touches: the menu's buttons, and moves made by dragging a
// tray block onto the board, as a finger does.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  ROOT, PHONE, visibleWidth, tap, drag, waitForRecord, decodeMatrix, blockCells, fits, COLUMNS, ROWS
} from './support.mjs';

// The layouts' design constants (the same numbers the screens are laid out with).
const DESIGN_WIDTH = 640;
const BASE_CELL = 56;
const PLAY_Y = 478;          // the menu's play button
const MENU_ROW_Y = 258;      // the menu's round buttons, at (-225, -75, 75, 225) × scale from the centre
const SLOT_SPACING = 190, TRAY_Y = 220, TRAY_Y_SHRINK = 150, LIFT_CELLS = 3;

export function layout(viewport = PHONE) {
  const width = visibleWidth(viewport);
  // The scale of the screens whose aspect is taller than the design's (ResolutionManager).
  const scale = 1136 / width > 1136 / DESIGN_WIDTH ? width / DESIGN_WIDTH : 1;
  const cell = Math.ceil(scale * BASE_CELL);
  return {
    width, scale, cell,
    play: { x: width / 2, y: PLAY_Y },
    menuButton: (offset) => ({ x: width / 2 + offset * scale, y: MENU_ROW_Y }),
    grab: (slot) => ({ x: width / 2 + scale * (SLOT_SPACING * slot - SLOT_SPACING), y: (1 - scale) * TRAY_Y_SHRINK + TRAY_Y }),
    // Where a finger lets go for the block to sit near the board's middle (the node is lifted
    // LIFT_CELLS cells above the finger).
    aim: { x: width / 2, y: 625 - LIFT_CELLS * cell }
  };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The state a player sees, kept from the trace: the board and the tray's blocks still to place.
export class Player {
  constructor(page, viewport = PHONE) {
    this.page = page;
    this.viewport = viewport;
    this.geometry = layout(viewport);
    this.learned = new Map(); // block shape -> { point, rowOffset, columnOffset } of a drop seen
    this.seen = 0;
  }

  next(test, what, timeout = 20000) {
    return waitForRecord(this.page, test, what, { from: this.seen, timeout }).then((record) => {
      this.seen = this.page.trace.indexOf(record) + 1;
      return record;
    });
  }

  async startGame() {
    const { play } = this.geometry;
    await tap(this.page, play.x, play.y, this.viewport);
    await this.next((r) => r.ev === 'game', 'a game to start');
  }

  // The tray's slide-in is done once the blocks can be grabbed; a grab during it is refused, and
  // the drag then shows as no drop at all.
  async dragBlock(slot, point, options = {}) {
    const grab = this.geometry.grab(slot);
    await drag(this.page, grab.x, grab.y, point.x, point.y, { viewport: this.viewport, ...options });
    return this.next((r) => r.ev === 'drop', 'the drop of slot ' + slot, 1500).catch(() => null);
  }

  // Places `slot`'s block at (rowOffset, columnOffset). Each drop shows which offset a release
  // point gives that slot's shape; the next point is found from the drops seen so far, per axis:
  // between two drops that gave different offsets by interpolation, else a cell per offset missed.
  async place(slot, shape, rowOffset, columnOffset) {
    const { aim, cell } = this.geometry;
    const key = slot + ':' + shape;
    const seen = this.learned.get(key) || [];
    this.learned.set(key, seen);
    const axis = (want, pos, off) => {
      if (seen.length === 0) return null;
      const last = seen.at(-1);
      const other = [...seen].reverse().find((o) => off(o) !== off(last));
      if (other) return pos(last) + (want - off(last)) * (pos(other) - pos(last)) / (off(other) - off(last));
      return pos(last) + (want - off(last)) * cell;
    };
    for (let attempt = 0; attempt < 8; ++attempt) {
      const x = axis(columnOffset, (o) => o.point.x, (o) => o.columnOffset);
      const y = axis(rowOffset, (o) => o.point.y, (o) => o.rowOffset);
      const point = x === null ? aim : { x, y };
      const drop = await this.dragBlock(slot, point, { hold: 6 });
      if (process.env.TILVANE_WEB_DEBUG) console.error('place', slot, rowOffset, columnOffset, JSON.stringify(point), JSON.stringify(drop));
      // No drop: the block was still sliding in or flying back, and could not be grabbed.
      if (!drop) { await sleep(300); continue; }
      seen.push({ point, rowOffset: drop.rowOffset, columnOffset: drop.columnOffset });
      if (seen.length > 4) seen.shift();
      if (drop.fits) return drop;
      await sleep(500); // the refused block flies back to its slot
    }
    throw new Error(`slot ${slot} could not be placed at (${rowOffset}, ${columnOffset})`);
  }

  // Plays until the game is over: each move the first block and offset that fit, board rows and
  // columns in order. Returns the game-over record.
  async playToGameOver({ maxMoves = 400 } = {}) {
    // The game's first deal may come just before its "game" record.
    const dealt = this.page.trace.filter((r) => r.ev === 'deal');
    let deal = dealt.length ? dealt.at(-1) : await this.next((r) => r.ev === 'deal', 'a deal');
    this.seen = Math.max(this.seen, this.page.trace.indexOf(deal) + 1);
    let board = decodeMatrix(deal.board);
    let tray = trayOf(deal);
    for (let moves = 0; moves < maxMoves; ++moves) {
      const move = chooseMove(board, tray);
      if (!move) break;
      await sleep(moves === 0 || tray.filter(Boolean).length === 3 ? 700 : 150);
      const drop = await this.place(move.slot, tray[move.slot].text, move.rowOffset, move.columnOffset);
      const after = await this.next((r) => r.ev === 'board' || r.ev === 'gameover', 'the board after a drop');
      if (after.ev === 'gameover') return after;
      board = decodeMatrix(after.matrix);
      tray[drop.slot] = null;
      if (tray.every((b) => b === null)) {
        deal = await this.next((r) => r.ev === 'deal' || r.ev === 'gameover', 'the next deal');
        if (deal.ev === 'gameover') return deal;
        board = decodeMatrix(deal.board);
        tray = trayOf(deal);
      }
    }
    return this.next((r) => r.ev === 'gameover', 'the game over', 30000);
  }
}

// A deal's tray: a block per slot, null for a slot already used ("released").
export function trayOf(deal) {
  return deal.tray.map((text, slot) => (deal.released?.[slot] ? null : { text, cells: blockCells(decodeMatrix(text)) }));
}

export function chooseMove(board, tray) {
  for (let slot = 0; slot < tray.length; ++slot) {
    if (!tray[slot] || tray[slot].cells.length === 0) continue; // used, or empty after a resume
    for (let r = -ROWS; r < ROWS; ++r)
      for (let c = -COLUMNS; c < COLUMNS; ++c)
        if (fits(board, tray[slot].cells, r, c)) return { slot, rowOffset: r, columnOffset: c };
  }
  return null;
}

// ---- The desktop's headless run of the same scene, for comparison (HEADLESS.md).
export function desktopRun(scriptLines, { viewport = PHONE, seed = 7 } = {}) {
  const dir = mkdtempSync(path.join(tmpdir(), 'tilvane-desktop-'));
  try {
    writeFileSync(path.join(dir, 'script.txt'), scriptLines.join('\n') + '\n');
    execFileSync(path.join(ROOT, 'build/tilvane'), ['--headless', '--window', `${viewport.width}x${viewport.height}`,
      '--seed', String(seed), '--data-dir', path.join(dir, 'data'), '--script', path.join(dir, 'script.txt'),
      '--trace', path.join(dir, 'trace.jsonl')], { cwd: dir, stdio: 'ignore', timeout: 60000 });
    return readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').trim().split('\n').map((line) => JSON.parse(line));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export function checkTrace(records, args = []) {
  const dir = mkdtempSync(path.join(tmpdir(), 'tilvane-trace-'));
  try {
    const file = path.join(dir, 'trace.jsonl');
    writeFileSync(file, records.map((r) => JSON.stringify(r)).join('\n') + '\n');
    return execFileSync('/usr/bin/python3', [path.join(ROOT, 'tools/check-trace.py'), file, ...args], { encoding: 'utf8' });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
