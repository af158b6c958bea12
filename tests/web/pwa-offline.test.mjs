// The site kept by its service worker: the second visit is served from the cache, a reload with
// no network brings the menu and plays and saves a game, and the promotion client fails quietly.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newProfile, phonePage, openGame } from './support.mjs';
import { Player } from './game.mjs';
import { serveSite, siteCopy, buildId, waitForActiveWorker, workerState, moveAndSync } from './app.mjs';

let site, server, profile, browser;
before(async () => {
  site = siteCopy();
  server = await serveSite(site.dir);
  profile = newProfile();
  browser = await launch(profile.dir);
});
after(async () => {
  await browser?.close();
  await server?.stop();
  profile?.remove();
  site?.remove();
});

async function reloadToMenu(page) {
  page.trace.length = 0;
  await page.reload({ waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.tilvaneTimes && window.tilvaneTimes.firstFrame, { timeout: 30000 });
  // The page before the reload may still be heard after the clearing above (its end's records
  // come late): only the records from the new run's start on are this page's.
  const start = page.trace.map((r) => r.ev).lastIndexOf('start');
  if (start > 0)
    page.trace.splice(0, start);
}

test('a second visit is served by the service worker, and offline the game plays and is saved', { timeout: 180000 }, async () => {
  const page = await phonePage(browser);
  // The catalogue's first request fails, so the visit offline asks for it again.
  const failing = '?trace&seed=5&service=' + encodeURIComponent(server.url + 'status500/web-service');
  await openGame(page, server.url, failing);
  assert.equal((await workerState(page)).controlled, false, 'the first visit came from the network');
  await waitForActiveWorker(page);
  assert.deepEqual((await workerState(page)).caches, ['tilvane-' + buildId(site.dir)]);

  // The second visit: the page and every file it loads come from the worker's cache.
  const siteResponses = [];
  page.on('response', (response) => { if (response.url().startsWith(server.url) && !/web-service|icons\//.test(response.url())) siteResponses.push(response); });
  await reloadToMenu(page);
  assert.equal((await workerState(page)).controlled, true);
  assert.ok(siteResponses.length >= 5, siteResponses.map((r) => r.url()).join('\n'));
  const fromNetwork = siteResponses.filter((r) => !r.fromServiceWorker()).map((r) => r.url());
  assert.deepEqual(fromNetwork, []);

  // No network at all: the menu comes, a game is played and saved, and a second reload resumes it.
  await page.setOfflineMode(true);
  await reloadToMenu(page);
  let player = new Player(page);
  await player.startGame();
  const drop = await moveAndSync(player);
  assert.ok(drop.fits);
  const score = page.trace.filter((r) => r.ev === 'score').reduce((sum, r) => sum + r.points, 0);
  // The promotion service could not be reached; its requests ended without a status and the
  // game went on (the move above), with nothing thrown in the page.
  const http = page.trace.filter((r) => r.ev === 'http');
  assert.ok(http.length > 0, 'the catalogue was asked for offline');
  assert.ok(http.every((r) => r.status === null), JSON.stringify(http));
  assert.deepEqual(page.errors, []);

  await reloadToMenu(page);
  player = new Player(page);
  await player.startGame();
  const game = page.trace.find((r) => r.ev === 'game');
  assert.deepEqual({ resumed: game.resumed, score: game.score }, { resumed: true, score });
  await page.close();
});
