// The promotion client in the browser, against the reference service on the page's own origin:
// a tap on the menu's promotion button is tracked with the session cookie the service set, and a
// hostile service leaves the menu answering and the game playable.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { SITE, launch, newProfile, phonePage, openGame, tap, visibleWidth, waitForRecord } from './support.mjs';
import { Player } from './game.mjs';
import { serveSite, serviceRequests, moveAndSync } from './app.mjs';

const CATALOGUE = '/web-service/pub/games_cross_promotion_of_game';
const TRACKING = '/web-service/pub/cross_promotion_tracking_click';

let logDir, log, server, profile, browser;
before(async () => {
  logDir = mkdtempSync(path.join(tmpdir(), 'tilvane-service-log-'));
  log = path.join(logDir, 'requests.jsonl');
  server = await serveSite(SITE, { serviceLog: log });
  profile = newProfile();
  browser = await launch(profile.dir);
});
after(async () => {
  await browser?.close();
  await server?.stop();
  profile?.remove();
  rmSync(logDir, { recursive: true, force: true });
});

const ended = (page, suffix) => waitForRecord(page, (r) => r.ev === 'http' && r.url.endsWith(suffix), suffix);

test('a tap on the promotion button reaches the tracking endpoint with the session cookie', { timeout: 60000 }, async () => {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context, { bridge: true });
  await openGame(page, server.url, '?trace&seed=4');
  assert.equal((await ended(page, CATALOGUE)).status, 200);
  const icon = await waitForRecord(page, (r) => r.ev === 'http' && /\/icons\//.test(r.url), 'the first icon');
  assert.equal(icon.status, 200);
  assert.ok(icon.url.startsWith(server.url), 'the icon comes from the page\'s origin: ' + icon.url);
  await new Promise((resolve) => setTimeout(resolve, 500)); // the button fades in

  // The promotion slot sits at the menu's right edge, above the middle (the desktop's run test).
  await tap(page, visibleWidth(page.viewport()) - 60, 618);
  assert.equal((await ended(page, TRACKING)).status, 200);

  const session = (await page.cookies(server.url + 'web-service/')).find((c) => c.name === 'JSESSIONID');
  assert.ok(session && session.httpOnly, 'the service set its session cookie');
  const requests = serviceRequests(log);
  const catalogue = requests.find((r) => r.path === CATALOGUE);
  const tracking = requests.filter((r) => r.path === TRACKING);
  assert.deepEqual(catalogue.cookies, [], 'the first request had no session yet');
  assert.equal(tracking.length, 1);
  assert.deepEqual(tracking[0].cookies, ['JSESSIONID=' + session.value]);
  assert.deepEqual(page.errors, []);
  await context.close();
});

// Each of the service's hostile replies, and how its catalogue request ends: with the status, or
// cut off (no status) once the body passes the client's size limit; the reply that never comes is
// still waiting while the game is played. The menu's play button answers and a block is placed.
const HOSTILE = { status500: 500, notjson: 200, huge: null, hang: undefined };
for (const [fault, status] of Object.entries(HOSTILE)) {
  test(`a service answering "${fault}" leaves the menu answering and a game playable`, { timeout: 90000 }, async () => {
    const context = await browser.createBrowserContext();
    const page = await phonePage(context);
    await openGame(page, server.url, '?trace&seed=6&service=' + encodeURIComponent(server.url + fault + '/web-service'));
    if (status !== undefined) assert.equal((await ended(page, CATALOGUE)).status, status);
    const player = new Player(page);
    await player.startGame();
    const drop = await moveAndSync(player);
    assert.ok(drop.fits);
    if (status === undefined) assert.equal(page.trace.filter((r) => r.ev === 'http').length, 0);
    assert.equal(page.trace.filter((r) => r.ev === 'http' && /\/icons\//.test(r.url)).length, 0, 'no icon from a reply that was no catalogue');
    assert.deepEqual(page.errors, []);
    await context.close();
  });
}
