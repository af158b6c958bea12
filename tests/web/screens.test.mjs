// The menu, a game and the pause popup in both themes, as the page shows them, saved to
// build-web/screenshots/ (to be looked at) and compared with the desktop's headless screenshots of
// the same scenes at the same size: every drawn thing in the same place within a few pixels.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ROOT, PHONE, startServer, launch, newProfile, phonePage, openGame, tap, waitForRecord, toPage } from './support.mjs';
import { layout, desktopRun } from './game.mjs';

const SHOTS = path.join(ROOT, 'build-web/screenshots');
// No promotion service on either side, so that neither shows a banner the other lacks.
const NO_SERVICE = 'service=http://127.0.0.1:9/web-service';
const SAME_SIZE = { ...PHONE, deviceScaleFactor: 1 };
const TOLERANCE = 3;      // pixels
const MATCHED = 0.97;     // of the drawn pixels of each picture, found in the other within TOLERANCE
// Drawn: this far (sum over R, G, B) from the background colour. A drawn pixel of one picture
// must be at least faintly drawn (a third of that) in the other: a pale shade (the board's empty
// cells on white) blends a little differently in WebGL and in the desktop's software renderer.
const THRESHOLD = 60;
const TRAY_TOP = 300, TRAY_BOTTOM = 140; // design units: the band of the tray's blocks

let server, profile, browser;
before(async () => {
  server = await startServer();
  profile = newProfile();
  browser = await launch(profile.dir);
  mkdirSync(SHOTS, { recursive: true });
});
after(async () => {
  await browser?.close();
  await server?.stop();
  profile?.remove();
});

function desktopShots(dark) {
  const dir = mkdtempSync(path.join(tmpdir(), 'tilvane-shots-'));
  const g = layout(SAME_SIZE);
  const theme = g.menuButton(-225);
  try {
    desktopRun([
      'wait 1', ...(dark ? [`tap ${theme.x} ${theme.y}`, 'wait 1'] : []), `screenshot ${dir}/menu.png`,
      `tap ${g.play.x} ${g.play.y}`, 'wait 1.5', `screenshot ${dir}/game.png`,
      'key back', 'wait 1', `screenshot ${dir}/pause.png`, 'quit'], { viewport: SAME_SIZE });
    return Object.fromEntries(['menu', 'game', 'pause'].map((n) => [n, readFileSync(`${dir}/${n}.png`)]));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function webShots(viewport, dark, suffix) {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context, { viewport });
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const shots = {};
  const shoot = async (name) => {
    shots[name] = Buffer.from(await page.screenshot({ type: 'png' }));
    writeFileSync(path.join(SHOTS, `${name}-${dark ? 'dark' : 'light'}${suffix}.png`), shots[name]);
  };
  try {
    await openGame(page, server.url, '?trace&seed=7&' + NO_SERVICE);
    const g = layout(viewport);
    await sleep(1000);
    if (dark) {
      const theme = g.menuButton(-225);
      await tap(page, theme.x, theme.y, viewport);
      await sleep(1000);
    }
    await shoot('menu');
    await tap(page, g.play.x, g.play.y, viewport);
    await waitForRecord(page, (r) => r.ev === 'game', 'a game');
    await sleep(1500);
    await shoot('game');
    await page.keyboard.press('Escape');
    await waitForRecord(page, (r) => r.ev === 'popup' && r.name === 'PopupPause' && r.state === 'shown', 'the pause popup');
    await sleep(300);
    await shoot('pause');
    assert.deepEqual(page.errors, []);
    return shots;
  } finally {
    await context.close();
  }
}

// Compares two PNGs in the browser's own decoder: the share of each picture's drawn pixels (those
// away from its background colour) that the other has drawn within TOLERANCE pixels.
async function compare(a, b, skip = null) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (a, b, radius, skip, THRESHOLD) => {
      const load = async (b64) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + b64;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height);
      };
      const [x, y] = [await load(a), await load(b)];
      if (x.width !== y.width || x.height !== y.height) return { size: [x.width, x.height, y.width, y.height] };
      const w = x.width, h = x.height;
      const mask = (img, threshold) => {
        const d = img.data, m = new Uint8Array(w * h);
        const bg = [d[0], d[1], d[2]];
        for (let i = 0; i < w * h; ++i)
          m[i] = skip && i / w >= skip[0] && i / w < skip[1] ? 0 : Math.abs(d[4 * i] - bg[0]) + Math.abs(d[4 * i + 1] - bg[1]) + Math.abs(d[4 * i + 2] - bg[2]) > threshold ? 1 : 0;
        return m;
      };
      const dilate = (m) => {
        const t = new Uint8Array(w * h), o = new Uint8Array(w * h);
        for (let r = 0; r < h; ++r) for (let c = 0; c < w; ++c) {
          let v = 0;
          for (let k = Math.max(0, c - radius); k <= Math.min(w - 1, c + radius) && !v; ++k) v = m[r * w + k];
          t[r * w + c] = v;
        }
        for (let r = 0; r < h; ++r) for (let c = 0; c < w; ++c) {
          let v = 0;
          for (let k = Math.max(0, r - radius); k <= Math.min(h - 1, r + radius) && !v; ++k) v = t[k * w + c];
          o[r * w + c] = v;
        }
        return o;
      };
      const share = (m, near) => {
        let drawn = 0, found = 0;
        for (let i = 0; i < w * h; ++i) if (m[i]) { ++drawn; if (near[i]) ++found; }
        return drawn ? found / drawn : 1;
      };
      return { webInDesktop: share(mask(x, THRESHOLD), dilate(mask(y, THRESHOLD / 3))),
               desktopInWeb: share(mask(y, THRESHOLD), dilate(mask(x, THRESHOLD / 3))) };
    }, a.toString("base64"), b.toString("base64"), TOLERANCE, skip, THRESHOLD);
  } finally {
    await page.close();
  }
}

for (const dark of [false, true]) {
  test(`menu, game and pause popup (${dark ? 'dark' : 'light'}) are drawn where the desktop draws them`, { timeout: 180000 }, async () => {
    const desktop = desktopShots(dark);
    for (const [name, png] of Object.entries(desktop))
      writeFileSync(path.join(SHOTS, `${name}-${dark ? 'dark' : 'light'}-desktop.png`), png);
    const web = await webShots(SAME_SIZE, dark, '-390x844');
    // The tray's blocks are left out of a game's comparison: a seeded run deals the same blocks
    // only when the network replies come at the same moments (HEADLESS.md), and the page's
    // promotion request fails in real time, the desktop's in game time.
    const top = toPage(SAME_SIZE, 0, TRAY_TOP).y, bottom = toPage(SAME_SIZE, 0, TRAY_BOTTOM).y;
    for (const name of Object.keys(desktop)) {
      const result = await compare(web[name], desktop[name], name === 'menu' ? null : [top, bottom]);
      assert.ok(result.webInDesktop >= MATCHED && result.desktopInWeb >= MATCHED,
                `${name}: ${JSON.stringify(result)}`);
    }
    // The phone's own pixel ratio, and a tall phone at ratio 1, to be looked at.
    await webShots(PHONE, dark, '-390x844@3');
    await webShots({ width: 1080, height: 2400, deviceScaleFactor: 1, isMobile: true, hasTouch: true }, dark, '-1080x2400');
  });
}
