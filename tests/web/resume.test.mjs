// Saves live in IndexedDB: a reload and a killed browser each resume the game after its last
// move whose write-out was synced.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, launch, newProfile, phonePage, openGame, decodeMatrix } from './support.mjs';
import { Player, chooseMove, trayOf } from './game.mjs';

let server, profile, browser;
before(async () => { server = await startServer(); profile = newProfile(); });
after(async () => { await browser?.close().catch(() => {}); await server?.stop(); profile?.remove(); });

// Makes one move and waits until IndexedDB holds it; returns the score shown after it.
async function moveAndSync(player) {
  const deal = [...player.page.trace].reverse().find((r) => r.ev === 'deal');
  const boardRecord = [...player.page.trace].reverse().find((r) => r.ev === 'board' && r.t >= deal.t);
  const board = decodeMatrix(boardRecord ? boardRecord.matrix : deal.board);
  const used = new Set(player.page.trace.filter((r) => r.ev === 'drop' && r.fits && r.t >= deal.t).map((r) => r.slot));
  const tray = trayOf(deal).map((block, slot) => (used.has(slot) ? null : block));
  const move = chooseMove(board, tray);
  assert.ok(move, 'a move is left');
  await new Promise((resolve) => setTimeout(resolve, 800));
  await player.place(move.slot, tray[move.slot].text, move.rowOffset, move.columnOffset);
  await player.next((r) => r.ev === 'board', 'the board after the move');
  await player.next((r) => r.ev === 'writeout', 'the write-out after the move');
  await player.next((r) => r.ev === 'synced', 'IndexedDB synced after the move');
  return player.page.trace.filter((r) => r.ev === 'score').reduce((sum, r) => sum + r.points, 0);
}

async function resumedScore(page) {
  const player = new Player(page);
  await player.startGame();
  const game = page.trace.find((r) => r.ev === 'game');
  return { player, game };
}

test('a reload and a killed browser each resume the last synced move', { timeout: 180000 }, async () => {
  browser = await launch(profile.dir);
  let page = await phonePage(browser);
  await openGame(page, server.url, '?trace&seed=3');
  let player = new Player(page);
  await player.startGame();
  const first = await moveAndSync(player);
  assert.ok(first > 0);

  await page.reload({ waitUntil: 'domcontentloaded' });
  page.trace.length = 0;
  await page.waitForFunction(() => window.tilvaneTimes && window.tilvaneTimes.firstFrame, { timeout: 30000 });
  let resumed = await resumedScore(page);
  assert.deepEqual({ resumed: resumed.game.resumed, score: resumed.game.score }, { resumed: true, score: first });

  // Another move, then the browser killed at once: no page hook runs.
  const base = first;
  const gained = await moveAndSync(resumed.player);
  browser.process().kill('SIGKILL');
  await new Promise((resolve) => browser.process().once('exit', resolve));

  browser = await launch(profile.dir);
  page = await phonePage(browser);
  await openGame(page, server.url, '?trace&seed=3');
  resumed = await resumedScore(page);
  assert.deepEqual({ resumed: resumed.game.resumed, score: resumed.game.score }, { resumed: true, score: base + gained });
});

test('a damaged settings.db in IndexedDB starts a new game on the defaults and is left as it was', { timeout: 180000 }, async () => {
  const damagedProfile = newProfile();
  let damagedBrowser = await launch(damagedProfile.dir);
  try {
    let page = await phonePage(damagedBrowser);
    await openGame(page, server.url, '?trace&seed=3');
    let player = new Player(page);
    await player.startGame();
    assert.ok((await moveAndSync(player)) > 0);

    // The store's files replaced by bytes that are no database, copied to IndexedDB, and the
    // browser killed before the game could write anything again.
    const synced = await page.evaluate(() => new Promise((resolve) => {
      const fs = window.Module.FS || window.FS;
      for (const name of ['settings.db-wal', 'settings.db-shm'])
        try { fs.unlink('/data/' + name); } catch (e) { /* not there */ }
      fs.writeFile('/data/settings.db', new Uint8Array(4096).fill(0xA5));
      fs.syncfs(false, (error) => resolve(!error));
    }));
    assert.ok(synced, 'the damaged file reached IndexedDB');
    damagedBrowser.process().kill('SIGKILL');
    await new Promise((resolve) => damagedBrowser.process().once('exit', resolve));

    damagedBrowser = await launch(damagedProfile.dir);
    page = await phonePage(damagedBrowser);
    await openGame(page, server.url, '?trace&seed=3');
    const restarted = await resumedScore(page);
    assert.deepEqual({ resumed: restarted.game.resumed, score: restarted.game.score }, { resumed: false, score: 0 });
    // As on the desktop the game plays on the defaults and leaves the damaged file as it is (it
    // may still be mended by hand), so nothing of it is written over.
    const deal = [...page.trace].reverse().find((r) => r.ev === 'deal');
    const tray = trayOf(deal);
    const move = chooseMove(decodeMatrix(deal.board), tray);
    assert.ok(move, 'a move on the new board');
    await new Promise((resolve) => setTimeout(resolve, 800));
    await restarted.player.place(move.slot, tray[move.slot].text, move.rowOffset, move.columnOffset);
    const score = await restarted.player.next((r) => r.ev === 'score', 'the move scored');
    assert.ok(score.points > 0);
    const kept = await page.evaluate(() => {
      const bytes = (window.Module.FS || window.FS).readFile('/data/settings.db');
      return bytes.length === 4096 && bytes.every((b) => b === 0xA5);
    });
    assert.ok(kept, 'the damaged settings.db is left as it was');
  } finally {
    await damagedBrowser.close().catch(() => {});
    damagedProfile.remove();
  }
});
