// A new build of the site: its worker fills a cache of its own while the running game keeps the old
// one, and takes over at the next start; a build that cannot be fetched whole never takes over.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import path from 'node:path';
import { launch, newProfile, phonePage, openGame, tap } from './support.mjs';
import { serveSite, siteCopy, buildId, newBuild, waitForActiveWorker, workerState } from './app.mjs';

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

// The build the page runs: the id its files were asked for with.
const pageBuild = (page) => page.$eval('script[src^="app.js"]', (s) => new URL(s.src).searchParams.get('v'));

async function start(query = '?trace&seed=2') {
  const page = await phonePage(browser);
  await openGame(page, server.url, query);
  return page;
}

// The browser's own check for a new worker (at a navigation, at most once a day otherwise) made
// now, and its outcome: installed and waiting, or failed and gone.
async function checkForUpdate(page) {
  // After the page's own register() at its first frame, whose job a second one would queue behind.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update().catch(() => {});
  });
  await page.waitForFunction(async () => !(await navigator.serviceWorker.getRegistration()).installing,
                             { timeout: 30000, polling: 100 });
  return workerState(page);
}

test('an updated site takes over at the next start, and a build not fetched whole never does', { timeout: 180000 }, async () => {
  const first = buildId(site.dir);
  let page = await start();
  await waitForActiveWorker(page);

  // A new build while the game runs: the page reloaded is still the old build, whole; the new
  // worker waits with its own cache beside the old one.
  newBuild(site.dir, 'a1a1a1a1a1a1a1a1');
  await page.reload({ waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.tilvaneTimes && window.tilvaneTimes.firstFrame, { timeout: 30000 });
  assert.equal(await pageBuild(page), first);
  let state = await checkForUpdate(page);
  assert.equal(state.waiting, true, JSON.stringify(state));
  assert.deepEqual(state.caches, ['tilvane-a1a1a1a1a1a1a1a1', 'tilvane-' + first].sort());
  await page.close();

  // The next start is the new build, and the old cache is gone.
  page = await start();
  assert.equal(await pageBuild(page), 'a1a1a1a1a1a1a1a1');
  await waitForActiveWorker(page);
  state = await workerState(page);
  assert.deepEqual({ controlled: state.controlled, caches: state.caches }, { controlled: true, caches: ['tilvane-a1a1a1a1a1a1a1a1'] });

  // A build one of whose files cannot be fetched: its worker fails to install and leaves no
  // cache; the next start, with no network, is the previous build, whole.
  newBuild(site.dir, 'b2b2b2b2b2b2b2b2');
  rmSync(path.join(site.dir, 'tilvane-music.data'));
  state = await checkForUpdate(page);
  assert.deepEqual({ waiting: state.waiting, caches: state.caches }, { waiting: false, caches: ['tilvane-a1a1a1a1a1a1a1a1'] });
  await page.close();

  page = await phonePage(browser);
  await page.setOfflineMode(true);
  await openGame(page, server.url, '?trace&seed=2');
  assert.equal(await pageBuild(page), 'a1a1a1a1a1a1a1a1');
  // Fetched at the first touch, from the old build's cache: the music package is there.
  await tap(page, 20, 20);
  await page.waitForFunction(() => window.tilvaneTimes.music, { timeout: 20000 });
  assert.deepEqual(page.errors, []);
  await page.close();
});
