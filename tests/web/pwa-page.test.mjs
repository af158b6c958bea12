// The page laid out as a phone's app: the game in a portrait column centred in landscape, and
// clear of the notch and the rounded corners.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, launch, newProfile, phonePage, openGame, PHONE } from './support.mjs';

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

const canvasBox = (page) => page.$eval('#canvas', (c) => { const r = c.getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height }; });
const near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) <= 1, `${what}: ${actual} is not ${expected}`);

test('in landscape the game is a portrait column in the middle; in portrait it keeps clear of the safe-area insets', { timeout: 60000 }, async () => {
  const context = await browser.createBrowserContext();
  const landscape = { ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: true };
  const page = await phonePage(context, { viewport: landscape });
  await openGame(page, server.url, '?trace');
  let box = await canvasBox(page);
  near(box.height, landscape.height, 'height');
  near(box.width, landscape.height * 640 / 1136, 'width');
  near(box.left, (landscape.width - box.width) / 2, 'left');

  // A phone with a notch and rounded corners, upright: the game fills what lies between them.
  await page.setViewport(PHONE);
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34, left: 0, right: 0 } });
  await page.waitForFunction(() => document.getElementById('canvas').getBoundingClientRect().top > 0, { timeout: 5000 });
  box = await canvasBox(page);
  near(box.top, 47, 'top');
  near(box.top + box.height, PHONE.height - 34, 'bottom');
  await context.close();
});
