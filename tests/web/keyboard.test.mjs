// The desktop's keys play the game in the page too: a digit picks a tray block up over the middle
// of the board, the arrows move it a cell at a time, Enter drops it, Esc opens the pause popup.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, launch, newProfile, phonePage, openGame } from './support.mjs';
import { Player } from './game.mjs';

let server, profile, browser;
before(async () => { server = await startServer(); profile = newProfile(); browser = await launch(profile.dir); });
after(async () => { await browser?.close().catch(() => {}); await server?.stop(); profile?.remove(); });

test('keys pick a block up, move it, drop it where it fits, and Esc pauses', { timeout: 90000 }, async () => {
  const page = await phonePage(browser);
  await openGame(page, server.url, '?trace&seed=7');
  const player = new Player(page);
  await player.startGame();
  await new Promise((resolve) => setTimeout(resolve, 800)); // the tray slides in

  // On the empty board every block fits over the middle, and one cell up still does.
  const from = page.trace.length;
  await page.keyboard.press('Digit1');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  const drop = await player.next((r) => r.ev === 'drop', 'the keyboard drop');
  assert.deepEqual({ slot: drop.slot, fits: drop.fits }, { slot: 0, fits: true });
  const score = await player.next((r) => r.ev === 'score', 'its score');
  assert.ok(score.points > 0);
  assert.ok(page.trace.slice(from).every((r) => r.ev !== 'popup'), 'no popup on the way');

  await page.keyboard.press('Escape');
  const popup = await player.next((r) => r.ev === 'popup' && r.name === 'PopupPause', 'the pause popup');
  assert.ok(popup);
  await page.close();
});
