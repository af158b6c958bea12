// Heard as well as seen: the page's live region says the game's moments, fed by every trace record
// whether or not the page was asked for the trace.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, launch, newProfile, phonePage, openGame, tap } from './support.mjs';
import { Player, layout } from './game.mjs';
import { playToEnd } from './app.mjs';

let server, profile, browser;
before(async () => {
  server = await startServer();
  profile = newProfile();
  browser = await launch(profile.dir);
});
after(async () => {
  await browser?.close();
  await server?.stop();
  profile?.remove();
});

// Every text the region has held, in order.
async function listen(page) {
  await page.evaluateOnNewDocument(() => {
    window.announced = [];
    document.addEventListener('DOMContentLoaded', () => {
      const region = document.getElementById('announcer');
      new MutationObserver(() => window.announced.push(region.textContent))
        .observe(region, { childList: true, characterData: true, subtree: true });
    });
  });
}
const announced = (page) => page.evaluate(() => window.announced);

test('without the trace parameter the region still hears the game', { timeout: 60000 }, async () => {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context);
  await listen(page);
  await page.goto(server.url + '?seed=1', { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.tilvaneTimes && window.tilvaneTimes.firstFrame, { timeout: 30000 });
  const region = await page.$eval('#announcer', (r) => ({ role: r.getAttribute('role'), live: r.getAttribute('aria-live'), width: r.getBoundingClientRect().width }));
  assert.deepEqual(region, { role: 'status', live: 'polite', width: 1 });
  await new Promise((resolve) => setTimeout(resolve, 300));
  const play = layout().play;
  await tap(page, play.x, play.y);
  await page.waitForFunction(() => window.announced.length > 0, { timeout: 10000 });
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.deepEqual(await announced(page), ['New game.']);
  assert.equal(page.consoleLines.filter((l) => l.startsWith('tilvane-trace ')).length, 0);
  await context.close();
});

test('the region says the score after a drop, and the end of the game', { timeout: 240000 }, async () => {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context);
  await listen(page);
  await openGame(page, server.url, '?trace&seed=9');
  const player = new Player(page);
  await player.startGame();

  const over = await playToEnd(player);
  await player.next((r) => r.ev === 'popup' && r.name === 'PopupOutOfMove' && r.state === 'shown', 'the game-over popup', 10000);
  await new Promise((resolve) => setTimeout(resolve, 100));
  const texts = await announced(page);

  // After each drop: the score so far and the lines it cleared, as the trace tells them.
  const scores = page.trace.filter((r) => r.ev === 'score');
  let total = 0;
  const expected = scores.map((r) => {
    total += r.points;
    const lines = r.rows.length + r.columns.length;
    return 'Score ' + total + '.' + (lines ? ` ${lines} line${lines === 1 ? '' : 's'} cleared.` : '');
  });
  const said = texts.filter((t) => t.startsWith('Score '));
  assert.deepEqual(said.map((t) => t.replace(/ (NO SPACE LEFT|Game over).*$/, '')), expected);
  assert.equal(total, over.score);

  // The end: the banner's words and the final score, then the popup that opened.
  const end = texts.slice(texts.findIndex((t) => t.includes('NO SPACE LEFT'))).join(' ');
  assert.match(end, new RegExp(`NO SPACE LEFT.*Game over\\. Score ${over.score}\\. Best ${over.best}\\.`));
  assert.equal(texts.at(-1), 'Game over. Replay, main menu or leaderboard.');
  await context.close();
});
