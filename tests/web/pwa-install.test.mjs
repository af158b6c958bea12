// Installable as an app: Chromium's own check finds nothing wrong once the worker runs, and the
// manifest opens it standalone, in portrait, in the theme's colours, with our icons.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newProfile, phonePage, openGame } from './support.mjs';
import { serveSite, siteCopy, waitForActiveWorker } from './app.mjs';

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

test('the installability check comes back empty, and the manifest is a portrait standalone app', { timeout: 60000 }, async () => {
  const page = await phonePage(browser);
  await openGame(page, server.url, '?trace');
  await waitForActiveWorker(page);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);

  const { url, errors, data } = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  assert.equal(url, server.url + 'manifest.webmanifest');
  const manifest = JSON.parse(data);
  assert.deepEqual({ display: manifest.display, orientation: manifest.orientation }, { display: 'standalone', orientation: 'portrait' });
  const themeColour = await page.$eval('meta[name="theme-color"]', (m) => m.content);
  assert.equal(manifest.theme_color, themeColour);
  assert.match(manifest.background_color, /^#[0-9a-f]{6}$/i);
  // Every icon is there, a PNG of the size it claims; one is for launchers that cut their own shape.
  for (const icon of manifest.icons) {
    const size = await page.evaluate(async (src) => {
      const image = await createImageBitmap(await (await fetch(src)).blob());
      return image.width + 'x' + image.height;
    }, new URL(icon.src, url).href);
    assert.equal(size, icon.sizes, icon.src);
  }
  assert.deepEqual(manifest.icons.map((i) => i.sizes + ' ' + (i.purpose || 'any')).sort(), ['192x192 any', '512x512 any', '512x512 maskable']);
  await page.close();
});
