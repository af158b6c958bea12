// A whole game played by touch through the page, checked against the rules; a drag by touch
// lands where the same drag lands on the desktop; a second finger during a drag is ignored.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, launch, newProfile, phonePage, openGame, PHONE } from './support.mjs';
import { Player, layout, desktopRun, checkTrace } from './game.mjs';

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

async function freshGame(seed) {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context);
  await openGame(page, server.url, `?trace&seed=${seed}`);
  const player = new Player(page);
  await player.startGame();
  return { context, page, player };
}

test('a whole game played by touch keeps the rules', { timeout: 600000 }, async () => {
  const { context, page, player } = await freshGame(11);
  const over = await player.playToGameOver();
  assert.equal(over.ev, 'gameover');
  await player.next((r) => r.ev === 'popup' && r.state === 'shown', 'the game-over popup');
  // Leaving the page is the run's end on the web (pagehide). What the game logs while the page
  // unloads need not reach the test, so the run's closing "quit" is added when it did not: the
  // rules checked are those of the game played.
  await page.goto('about:blank');
  const records = page.trace.slice();
  if (records.at(-1)?.ev !== 'quit') records.push({ t: records.at(-1).t, ev: 'quit' });
  // check-trace exits non-zero (and execFileSync throws with its faults) on any broken rule.
  const summary = JSON.parse(checkTrace(records, ['--games', '1']).trim().split('\n').pop());
  assert.equal(summary.games, 1);
  assert.ok(summary.moves >= 10, 'a whole game is more than a few moves: ' + JSON.stringify(summary));
  assert.deepEqual(page.errors, []);
  await context.close();
});

const pick = ({ slot, rowOffset, columnOffset, fits }) => ({ slot, rowOffset, columnOffset, fits });
let desktopDrop;
function desktopFirstDrop() {
  if (desktopDrop) return desktopDrop;
  const geometry = layout(PHONE);
  const from = geometry.grab(1);
  const to = geometry.aim;
  const desktop = desktopRun([
    'wait 1', `tap ${geometry.play.x} ${geometry.play.y}`, 'wait 1.5',
    `drag ${from.x} ${from.y} ${to.x} ${to.y} 0.3`, 'wait 1', 'quit']);
  desktopDrop = desktop.find((r) => r.ev === 'drop');
  assert.ok(desktopDrop, 'the desktop run made a drop');
  return desktopDrop;
}

test('a drag by touch drops where the same drag drops on the desktop', { timeout: 120000 }, async () => {
  const expected = desktopFirstDrop();
  const to = layout(PHONE).aim;
  const { context, player } = await freshGame(7);
  await new Promise((resolve) => setTimeout(resolve, 800)); // the tray's slide-in
  const drop = await player.dragBlock(1, to);
  assert.ok(drop, 'the page made a drop');
  assert.deepEqual(pick(drop), pick(expected));
  await context.close();
});

test('a second finger during a drag changes nothing', { timeout: 120000 }, async () => {
  const { context, player } = await freshGame(7);
  await new Promise((resolve) => setTimeout(resolve, 800));
  const geometry = player.geometry;
  // The second finger lands on another tray block, which must not be taken.
  const drop = await player.dragBlock(1, geometry.aim, { second: geometry.grab(2) });
  assert.ok(drop, 'the first finger dropped its block');
  assert.deepEqual(pick(drop), pick(desktopFirstDrop()));
  const drops = player.page.trace.filter((r) => r.ev === 'drop');
  assert.equal(drops.length, 1, 'exactly one drop: ' + JSON.stringify(drops));
  await context.close();
});
