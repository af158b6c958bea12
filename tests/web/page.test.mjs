// The page around the game: the native bridge's calls, the shipped default bridge, the query
// parameters, and a second tab of the same site.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, launch, newProfile, phonePage, openGame, tap, waitFor, waitForRecord } from './support.mjs';
import { layout } from './game.mjs';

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

test('each native call reaches window.tilvaneNative with the trace\'s method and arguments', { timeout: 60000 }, async () => {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context, { bridge: true });
  await openGame(page, server.url);
  const geometry = layout();
  for (const [offset, method] of [[75, 'rateApp'], [225, 'showShareDialog']]) {
    const button = geometry.menuButton(offset);
    await tap(page, button.x, button.y);
    await waitForRecord(page, (r) => r.ev === 'native' && r.method === method, 'the trace of ' + method);
  }
  const calls = await page.evaluate(() => window.nativeCalls);
  const traced = page.trace.filter((r) => r.ev === 'native').map((r) => ({ method: r.method, args: r.args }));
  // Every traced call was made on the bridge, in the same order with the same arguments.
  assert.deepEqual(calls, traced);
  const share = calls.find((c) => c.method === 'showShareDialog');
  assert.equal(share.args.length, 2);
  assert.ok(share.args.every((a) => typeof a === 'string'), JSON.stringify(share.args));
  await context.close();
});

test('the shipped bridge opens only web links, and keeps quiet about ads and leaderboards', { timeout: 60000 }, async () => {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context);
  await openGame(page, server.url);
  const opened = [];
  context.on('targetcreated', (target) => opened.push(target.url()));
  const result = await page.evaluate(async () => {
    const bridge = window.tilvaneNative;
    const opens = [];
    const realOpen = window.open;
    window.open = (url) => { opens.push(url); return null; };
    bridge.openURL('https://example.org/a');
    bridge.openLink('javascript:alert(1)');
    bridge.openLink('file:///etc/passwd');
    bridge.openURL('not a url at all');
    bridge.rateApp();
    bridge.openURL();
    window.open = () => { throw new Error('blocked'); };
    bridge.openURL('https://example.org/b'); // a throwing browser API stays inside the bridge
    window.open = realOpen;
    for (let i = 0; i < 3; ++i) { bridge.showAd(); bridge.submit('board', 5); }
    return { opens, signedIn: bridge.signedIn() };
  });
  assert.equal(result.signedIn, false);
  assert.equal(result.opens[0], 'https://example.org/a');
  assert.equal(result.opens.length, 3, 'the two bad links were not opened: ' + JSON.stringify(result.opens));
  assert.ok(result.opens.slice(1).every((u) => /^https?:\/\//.test(u)));
  const adLines = page.consoleLines.filter((l) => l.includes('(showAd)'));
  const boardLines = page.consoleLines.filter((l) => l.includes('(submit)'));
  assert.deepEqual([adLines.length, boardLines.length], [1, 1]);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('bad query parameters are dropped and the game still starts', { timeout: 60000 }, async () => {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context);
  await openGame(page, server.url, '?trace&seed=-4&service=javascript:alert(1)');
  const start = page.trace.find((r) => r.ev === 'start');
  assert.equal(start.seed, null);
  const args = await page.evaluate(() => window.Module.arguments);
  assert.deepEqual(args, ['--trace-console', '--service-url', server.url + 'web-service']);
  assert.equal(page.consoleLines.filter((l) => l.startsWith('tilvane: ignoring')).length, 2);
  await context.close();
});

test('a second tab is told the game is open elsewhere and does not run it', { timeout: 60000 }, async () => {
  const context = await browser.createBrowserContext();
  const first = await phonePage(context);
  await openGame(first, server.url);
  const second = await phonePage(context);
  await second.goto(server.url + '?trace', { waitUntil: 'domcontentloaded' });
  await second.waitForFunction(() => window.tilvaneTimes && window.tilvaneTimes.openElsewhere, { timeout: 30000 });
  const text = await second.$eval('#message', (el) => getComputedStyle(el).display !== 'none' && el.textContent);
  assert.match(text, /open in another tab or window/);
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(second.trace.some((r) => r.ev === 'scene'), false, 'the second tab ran no scene');
  // The first tab plays on once it is the visible one again (a hidden page is the background).
  await first.bringToFront();
  const geometry = layout();
  await tap(first, geometry.play.x, geometry.play.y);
  await waitFor(() => first.trace.find((r) => r.ev === 'game'), 'a game in the first tab');
  await context.close();
});
