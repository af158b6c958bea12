// What the app's browser tests share: a server over a site folder of the test's own (so a test can
// make a new build of it), the service worker's state, the promotion service's request log, and a
// move made and saved.
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync, appendFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ROOT, SITE, decodeMatrix, blockCells, fits, ROWS, COLUMNS, waitFor } from './support.mjs';
import { chooseMove } from './game.mjs';

// The site served from `site` as `./run --web` serves it, the promotion service logging every
// request (with its cookies) to `serviceLog` when given.
export async function serveSite(site, { serviceLog } = {}) {
  const args = [path.join(ROOT, 'tools/web/serve.py'), '--site', site,
    '--service', path.join(ROOT, 'build/tools/tilvane-promo-service'),
    '--catalogue', path.join(ROOT, 'tools/promo-catalogue.json'), '--icons', path.join(ROOT, 'build/resources'),
    '--port', '0'];
  if (serviceLog) args.push('--service-log', serviceLog);
  const child = spawn('/usr/bin/python3', args, { stdio: ['ignore', 'pipe', 'ignore'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('the server did not start')), 20000);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const match = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (match) { clearTimeout(timer); resolve(match[1]); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error('the server ended: ' + code)); });
  });
  return { url, stop: () => new Promise((resolve) => { child.once('exit', resolve); child.kill('SIGTERM'); }) };
}

// A copy of the built site in a folder of its own.
export function siteCopy() {
  const dir = mkdtempSync(path.join(tmpdir(), 'tilvane-site-'));
  cpSync(SITE, dir, { recursive: true });
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

export function buildId(site) {
  return /var BUILD = '([0-9a-f]+)'/.exec(readFileSync(path.join(site, 'index.html'), 'utf8'))[1];
}

// What tools/web-build.sh makes of a changed file: the page and the worker carry a new build id
// (every asset URL with it), so the worker's text differs and the browser installs it.
export function newBuild(site, id, changed = 'app.css') {
  const old = buildId(site);
  appendFileSync(path.join(site, changed), '\n/* build ' + id + ' */\n');
  for (const name of ['index.html', 'sw.js']) {
    const file = path.join(site, name);
    writeFileSync(file, readFileSync(file, 'utf8').split(old).join(id));
  }
}

// The service worker's state as the page sees it: the version of the active worker's cache, the
// page's controller, the caches the site holds.
export function workerState(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return {
      active: registration && registration.active ? registration.active.state : null,
      waiting: Boolean(registration && registration.waiting),
      installing: Boolean(registration && registration.installing),
      controlled: Boolean(navigator.serviceWorker.controller),
      caches: (await caches.keys()).sort()
    };
  });
}

export async function waitForActiveWorker(page, timeout = 30000) {
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return Boolean(registration && registration.active && registration.active.state === 'activated');
  }, { timeout, polling: 100 });
}

// The promotion service's log: one object per request (method, path, cookies, body).
export function serviceRequests(file) {
  if (!existsSync(file)) return [];
  return readFileSync(file, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

// The board and the blocks still in the tray, from the trace since the last deal.
export function position(trace) {
  // By order, not time: the last drop of a tray, its board and the next deal share one frame.
  const dealAt = trace.findLastIndex((r) => r.ev === 'deal');
  const since = trace.slice(dealAt + 1);
  const last = since.findLast((r) => r.ev === 'board');
  const used = new Set(since.filter((r) => r.ev === 'drop' && r.fits).map((r) => r.slot));
  return {
    board: decodeMatrix(last ? last.matrix : trace[dealAt].board),
    tray: trace[dealAt].tray.map((text, slot) => (used.has(slot) ? null : { text, cells: blockCells(decodeMatrix(text)) }))
  };
}

// One fitting move by touch; resolves when IndexedDB holds it (the `synced` after its write-out).
export async function moveAndSync(player) {
  const { board, tray } = position(player.page.trace);
  const move = chooseMove(board, tray);
  if (!move) throw new Error('no move left');
  await new Promise((resolve) => setTimeout(resolve, 800)); // the tray slides in
  const drop = await player.place(move.slot, tray[move.slot].text, move.rowOffset, move.columnOffset);
  await player.next((r) => r.ev === 'board', 'the board after the move');
  await player.next((r) => r.ev === 'writeout', 'the write-out after the move');
  await player.next((r) => r.ev === 'synced', 'IndexedDB synced after the move');
  return drop;
}

// Every fitting move, nearest first to where a finger has put that shape before (the board's
// middle for a shape not seen yet): its release point is then only a few cells from a known one.
export function movesByDistance(board, tray, learned) {
  const moves = [];
  tray.forEach((block, slot) => {
    if (!block) return;
    const known = learned.get(block.text) || { rowOffset: 9, columnOffset: 4 };
    for (let r = -ROWS; r < ROWS; ++r)
      for (let c = -COLUMNS; c < COLUMNS; ++c)
        if (fits(board, block.cells, r, c))
          moves.push({ slot, rowOffset: r, columnOffset: c, distance: Math.abs(r - known.rowOffset) + Math.abs(c - known.columnOffset) });
  });
  return moves.sort((a, b) => a.distance - b.distance);
}

// One block dropped where it fits, trying the nearest moves in turn; each drop, fitting or not,
// tells where that shape lands from its release point. Null when none of the tries fitted.
const landings = new WeakMap(); // player -> Map(shape -> the last drop's point and offsets)

async function placeSomewhere(player, board, tray) {
  const { aim, cell } = player.geometry;
  const learned = landings.get(player) || new Map();
  landings.set(player, learned);
  for (const move of movesByDistance(board, tray, learned).slice(0, 8)) {
    const shape = tray[move.slot].text;
    const known = learned.get(shape);
    const point = known
      ? { x: known.point.x + (move.columnOffset - known.columnOffset) * cell, y: known.point.y + (move.rowOffset - known.rowOffset) * cell }
      : aim;
    const drop = await player.dragBlock(move.slot, point);
    if (!drop) { await new Promise((resolve) => setTimeout(resolve, 400)); continue; } // still sliding in
    learned.set(shape, { point, rowOffset: drop.rowOffset, columnOffset: drop.columnOffset });
    if (drop.fits) return drop;
    await new Promise((resolve) => setTimeout(resolve, 300)); // it flies back to its slot
  }
  return null;
}

// Plays by touch until the game is over, placing blocks wherever they fit; returns the game-over
// record.
export async function playToEnd(player, { maxMoves = 200 } = {}) {
  const trace = player.page.trace;
  for (let moves = 0; moves < maxMoves; ++moves) {
    const over = trace.find((r) => r.ev === 'gameover');
    if (over) return over;
    const { board, tray } = position(trace);
    if (movesByDistance(board, tray, new Map()).length === 0) break;
    await new Promise((resolve) => setTimeout(resolve, tray.filter(Boolean).length === 3 ? 700 : 150));
    if (!(await placeSomewhere(player, board, tray))) continue;
    // The drop's board, and after the tray's last block the next deal or the end.
    const placed = await player.next((r) => r.ev === 'board', 'the board after a drop');
    if (tray.filter(Boolean).length === 1)
      await waitFor(() => trace.some((r) => (r.ev === 'deal' && r.t >= placed.t) || r.ev === 'gameover'), 'the next deal or the end');
  }
  return player.next((r) => r.ev === 'gameover', 'the game over', 30000);
}
