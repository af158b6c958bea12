// Measures the web build's budgets in headless chromium as a phone and prints them (one JSON
// object): bytes fetched before the menu draws, time from navigation to the menu, how busy the
// main thread is on a still menu, and the frames of a 5 s finger drag. Run after
// tools/web-build.sh:   node tools/web/bench.mjs
import { statSync } from 'node:fs';
import path from 'node:path';
import { startServer, launch, newProfile, phonePage, openGame, SITE, PHONE, toPage, waitForRecord } from '../../tests/web/support.mjs';
import { layout } from '../../tests/web/game.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function mainThreadBusy(page, ms) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const metric = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  const a = await metric();
  await sleep(ms);
  const b = await metric();
  return (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp);
}

async function main() {
  const server = await startServer();
  const profile = newProfile();
  const browser = await launch(profile.dir);
  const figures = { wasmBytes: statSync(path.join(SITE, 'tilvane.wasm')).size };
  try {
    const page = await phonePage(browser);
    await openGame(page, server.url, '?trace&seed=7');
    Object.assign(figures, await page.evaluate(() => {
      const first = window.tilvaneTimes.firstFrame;
      const navigation = performance.getEntriesByType('navigation')[0];
      let bytes = navigation ? navigation.encodedBodySize : 0;
      for (const entry of performance.getEntriesByType('resource'))
        if (entry.responseEnd <= first) bytes += entry.encodedBodySize;
      return { bytesBeforeMenu: bytes, menuMs: Math.round(first) };
    }));
    await sleep(2000); // the menu's own entrance animations
    figures.stillMenuBusy = Number((await mainThreadBusy(page, 5000)).toFixed(4));

    // A 5 s drag of a tray block around the board, one touch move per animation frame.
    const g = layout(PHONE);
    const { x: px, y: py } = toPage(PHONE, g.play.x, g.play.y);
    const session = await page.createCDPSession();
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: px, y: py }] });
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await waitForRecord(page, (r) => r.ev === 'game', 'a game');
    await sleep(1200);
    const start = toPage(PHONE, g.grab(1).x, g.grab(1).y);
    await page.evaluate(() => {
      window.benchFrames = [];
      const tick = (t) => { window.benchFrames.push(t); if (window.benchFrames.length < 100000) requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: start.x, y: start.y }] });
    const began = Date.now();
    const busyBefore = (await session.send('Performance.enable'), await session.send('Performance.getMetrics'));
    while (Date.now() - began < 5000) {
      const phase = (Date.now() - began) / 1000;
      const x = PHONE.width / 2 + Math.sin(phase * 2) * 120;
      const y = PHONE.height * 0.45 + Math.cos(phase * 3) * 150;
      await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
      await sleep(16);
    }
    const busyAfter = await session.send('Performance.getMetrics');
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const frames = await page.evaluate(() => window.benchFrames);
    const deltas = frames.slice(1).map((t, i) => t - frames[i]).filter((d, i) => i > 0);
    const metric = (m, name) => m.metrics.find((x) => x.name === name).value;
    const taskSeconds = metric(busyAfter, 'TaskDuration') - metric(busyBefore, 'TaskDuration');
    const seconds = metric(busyAfter, 'Timestamp') - metric(busyBefore, 'Timestamp');
    figures.drag = {
      frames: deltas.length,
      fps: Number((1000 * deltas.length / deltas.reduce((a, b) => a + b, 0)).toFixed(1)),
      longestFrameMs: Number(Math.max(...deltas).toFixed(1)),
      framesOver25ms: deltas.filter((d) => d > 25).length,
      mainThreadMsPerFrame: Number((1000 * taskSeconds / Math.max(1, deltas.length)).toFixed(2)),
      mainThreadBusy: Number((taskSeconds / seconds).toFixed(3))
    };
  } finally {
    await browser.close();
    await server.stop();
    profile.remove();
  }
  console.log(JSON.stringify(figures, null, 2));
}

main().catch((error) => { console.error(error); process.exit(1); });
