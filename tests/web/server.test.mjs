// tools/web/serve.py: the site's files with the types a browser needs, and the promotion service
// on the same origin (its cookie, its links made this origin's, its large replies streamed).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { startServer } from './support.mjs';

let server;
before(async () => { server = await startServer(); });
after(async () => { await server?.stop(); });

// A raw request, so that the Host header and the path are exactly what a hostile client sends.
function request(path, { method = 'GET', headers = {}, body = null } = {}) {
  const url = new URL(server.url);
  return new Promise((resolve, reject) => {
    const req = http.request({ host: url.hostname, port: url.port, method, path, headers }, (res) => {
      let size = 0;
      const chunks = [];
      res.on('data', (chunk) => { size += chunk.length; if (size <= 1 << 20) chunks.push(chunk); });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, size, text: Buffer.concat(chunks).toString() }));
    });
    req.on('error', reject);
    req.setTimeout(30000, () => req.destroy(new Error('no reply')));
    if (body) req.write(body);
    req.end();
  });
}

test('the site is served with the types and caching the page relies on', async () => {
  const cases = [
    ['/', /^text\/html/], ['/tilvane.wasm', /^application\/wasm$/], ['/tilvane.js', /^text\/javascript/],
    ['/manifest.webmanifest', /^application\/manifest\+json$/], ['/tilvane-resources.data', /^application\/octet-stream$/]
  ];
  for (const [path, type] of cases) {
    const reply = await request(path);
    assert.equal(reply.status, 200, path);
    assert.match(reply.headers['content-type'], type, path);
    assert.equal(reply.headers['cache-control'], 'no-cache', path);
  }
  for (const path of ['/../../etc/passwd', '/%2e%2e/%2e%2e/etc/passwd'])
    assert.notEqual((await request(path)).text.includes('root:'), true, path);
  assert.equal((await request('/index.html', { method: 'POST' })).status, 405);
});

test('the promotion service answers on the same origin, with its cookie and this origin\'s links', async () => {
  const form = 'gameToken=x&platform=android';
  const host = new URL(server.url).host;
  const headers = { 'Content-Type': 'application/x-www-form-urlencoded', 'Accept-Encoding': 'gzip', Host: host };
  const reply = await request('/web-service/pub/games_cross_promotion_of_game', { method: 'POST', headers, body: form });
  assert.equal(reply.status, 200);
  assert.match(reply.headers['set-cookie'][0], /^JSESSIONID=[0-9a-f]+; Path=\/web-service/);
  const catalogue = JSON.parse(reply.text);
  const icons = catalogue.bean.member.map((game) => game.icon_file_path);
  assert.ok(icons.length > 0 && icons.every((u) => u.startsWith(`http://${host}/icons/`)), JSON.stringify(icons));
  const icon = await request(new URL(icons[0]).pathname);
  assert.equal(icon.status, 200);

  // A Host header that is not a host name is not written into the reply.
  const hostile = await request('/web-service/pub/games_cross_promotion_of_game',
    { method: 'POST', headers: { ...headers, Host: 'x","icon_file_path":"javascript:1' }, body: form });
  assert.ok(!hostile.text.includes('javascript:'), hostile.text.slice(0, 200));
  assert.doesNotThrow(() => JSON.parse(hostile.text));
});

test('the service\'s fault modes pass through: an error status, and a 64 MiB reply streamed whole', async () => {
  assert.equal((await request('/status500/web-service/pub/games_cross_promotion_of_game', { method: 'POST', body: 'a=b',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' } })).status, 500);
  const huge = await request('/huge/web-service/pub/games_cross_promotion_of_game', { method: 'POST', body: 'a=b',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
  assert.equal(huge.status, 200);
  assert.equal(huge.size, 64 << 20);
});
