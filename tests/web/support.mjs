// What the browser tests share: the site served with the promotion service (tools/web/serve.py),
// Debian's chromium driven by puppeteer-core as a phone, the game's console trace, and touches
// placed in the game's design coordinates.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const require = createRequire(path.join(path.dirname(fileURLToPath(import.meta.url)), '../../tools/web/package.json'));
const puppeteer = require('puppeteer-core');

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const SITE = process.env.TILVANE_WEB_SITE || path.join(ROOT, 'build-web/site');
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// The design height fitted to the page's height, as on the desktop.
const DESIGN_HEIGHT = 1136;

// Chromium never reaches for the network on its own, and starts from an empty profile.
const CHROMIUM_FLAGS = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                        '--no-first-run', '--disable-quic', '--no-default-browser-check', '--mute-audio',
                        '--autoplay-policy=no-user-gesture-required',
                        // WebGL on the CPU: the machines here have no GPU, and chromium no longer
                        // falls back to it by itself.
                        '--enable-unsafe-swiftshader'];

export async function startServer() {
  const child = spawn('/usr/bin/python3', [path.join(ROOT, 'tools/web/serve.py'), '--site', SITE,
    '--service', path.join(ROOT, 'build/tools/tilvane-promo-service'),
    '--catalogue', path.join(ROOT, 'tools/promo-catalogue.json'), '--icons', path.join(ROOT, 'build/resources'),
    '--port', '0'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('the server did not start')), 20000);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const match = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (match) { clearTimeout(timer); resolve(match[1]); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error('the server ended: ' + code)); });
  });
  return { url, stop: () => new Promise((resolve) => { child.once('exit', resolve); child.kill('SIGTERM'); }) };
}

// A browser on its own profile folder; `profile` keeps it across a restart of the browser.
export async function launch(profile) {
  const args = [...CHROMIUM_FLAGS];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                            userDataDir: profile, args, protocolTimeout: 60000 });
}

export function newProfile() {
  const dir = mkdtempSync(path.join(tmpdir(), 'tilvane-web-profile-'));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// A page as a phone, collecting the game's trace records and the native bridge's calls. With
// `bridge`, a recording bridge is defined before the page's own (the game calls it instead).
export async function phonePage(browser, { viewport = PHONE, bridge = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.trace = [];
  page.consoleLines = [];
  page.errors = [];
  page.on('console', (message) => {
    const text = message.text();
    page.consoleLines.push(text);
    if (text.startsWith('tilvane-trace ')) {
      try { page.trace.push(JSON.parse(text.slice('tilvane-trace '.length))); }
      catch (e) { page.errors.push('a trace line that is not JSON: ' + text); }
    }
  });
  page.on('pageerror', (error) => page.errors.push(String(error)));
  if (bridge) {
    await page.evaluateOnNewDocument(() => {
      window.nativeCalls = [];
      window.tilvaneNative = new Proxy({}, {
        get: (target, method) => (...args) => {
          window.nativeCalls.push({ method: String(method), args });
          return method === 'signedIn' ? false : undefined;
        }
      });
    });
  }
  return page;
}

export async function waitFor(check, what, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// The first trace record from index `from` on that passes `test`.
export function waitForRecord(page, test, what, { from = 0, timeout = 20000 } = {}) {
  return waitFor(() => page.trace.slice(from).find(test), what, timeout);
}

export async function openGame(page, url, query = '?trace&seed=7') {
  await page.goto(url + query, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.tilvaneTimes && window.tilvaneTimes.firstFrame, { timeout: 30000 });
  return waitForRecord(page, (r) => r.ev === 'scene' && r.name === 'SceneMainMenu', 'the main menu');
}

// ---- Touches in design units (origin at the bottom left of the visible area, y up).
export function toPage(viewport, x, y) {
  const scale = viewport.height / DESIGN_HEIGHT;
  return { x: x * scale, y: viewport.height - y * scale };
}

export function visibleWidth(viewport) {
  return viewport.width * DESIGN_HEIGHT / viewport.height;
}

async function touch(page, type, points) {
  const session = page.touchSession || (page.touchSession = await page.createCDPSession());
  await session.send('Input.dispatchTouchEvent', { type, touchPoints: points });
}

const frame = () => new Promise((resolve) => setTimeout(resolve, 16));

export async function tap(page, x, y, viewport = PHONE) {
  const p = toPage(viewport, x, y);
  await touch(page, 'touchStart', [{ x: p.x, y: p.y, id: 0 }]);
  await frame();
  await touch(page, 'touchEnd', []);
}

// A finger drag over `steps` animation frames, as the headless `drag` does. `second` adds a
// second finger put down (and lifted) in the middle of the drag, which the game must ignore.
export async function drag(page, x1, y1, x2, y2, { steps = 18, viewport = PHONE, second = null, hold = 0 } = {}) {
  const from = toPage(viewport, x1, y1);
  const to = toPage(viewport, x2, y2);
  await touch(page, 'touchStart', [{ x: from.x, y: from.y, id: 0 }]);
  for (let i = 1; i <= steps; ++i) {
    await frame();
    const p = { x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps, id: 0 };
    const points = [p];
    if (second && i >= steps / 3 && i <= 2 * steps / 3) {
      const s = toPage(viewport, second.x, second.y);
      points.push({ x: s.x, y: s.y, id: 1 });
    }
    await touch(page, 'touchMove', points);
  }
  // `hold` frames more at the end, the finger still: the dragged block settles under it.
  for (let i = 0; i < hold; ++i) {
    await frame();
    await touch(page, 'touchMove', [{ x: to.x, y: to.y, id: 0 }]);
  }
  await frame();
  await touch(page, 'touchEnd', []);
}

// ---- The game's matrix text (tools/check-trace.py): 19 × 10 values, 4 bits each, 16 to a word.
export const ROWS = 19;
export const COLUMNS = 10;
export function decodeMatrix(text) {
  const values = [];
  for (const word of text ? text.split(',') : []) {
    let n = BigInt(word);
    if (n < 0n) n += 1n << 64n;
    for (let i = 0; i < 16; ++i) values.push(Number((n >> BigInt(4 * i)) & 15n));
  }
  while (values.length < ROWS * COLUMNS) values.push(0);
  return Array.from({ length: ROWS }, (_, r) => values.slice(r * COLUMNS, (r + 1) * COLUMNS));
}

export function blockCells(block) {
  const cells = [];
  block.forEach((row, r) => row.forEach((v, c) => { if (v !== 0) cells.push([r, c]); }));
  return cells;
}

export function fits(board, cells, rowOffset, columnOffset) {
  return cells.every(([r, c]) => {
    const r2 = r + rowOffset, c2 = c + columnOffset;
    return r2 >= 0 && r2 < ROWS && c2 >= 0 && c2 < COLUMNS && board[r2][c2] === 1;
  });
}
