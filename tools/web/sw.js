// The service worker: the whole site in one cache per build, so that a second visit plays with no
// network and a page never runs half of one build and half of another.
//
// tools/web-build.sh fills in the build's id (the hash the page carries) and the site's files.
// A new build is a new worker (its text differs): it fills a cache of its own completely while the
// old worker goes on serving the old cache, then waits. It takes over when no page of the old
// build is open any more, at the game's next start, and only then deletes the old cache.
'use strict';

const BUILD = '@BUILD@';
const FILES = /*@FILES@*/[];
const PREFIX = 'tilvane-';
const CACHE = PREFIX + BUILD;
const PAGE = 'index.html';

// Every URL relative to the worker's own folder, so the site works from any sub-path.
const scope = new URL('./', self.location.href);
const fileUrl = (name) => new URL(name, scope).href;
const precached = new Set(FILES.map(fileUrl));

self.addEventListener('install', (event) => {
  event.waitUntil(fillCache());
});

// All or nothing: a file that does not come (an error status, the network gone) fails the install
// and the half-filled cache goes with it; the old build stays in charge.
async function fillCache() {
  const cache = await caches.open(CACHE);
  try {
    // 'no-cache': the server confirms each file, so an HTTP cache never hands in an old copy.
    await Promise.all(FILES.map(async (name) => {
      const response = await fetch(new Request(fileUrl(name), { cache: 'no-cache' }));
      if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
      await cache.put(fileUrl(name), response);
    }));
  } catch (error) {
    await caches.delete(CACHE);
    throw error;
  }
}

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith(PREFIX) && name !== CACHE).map((name) => caches.delete(name)))));
});

// The cached copy of a request, or null when the network should answer it: the promotion
// service, anything outside the site, another build's file, everything but GET.
function cachedUrl(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return null;
  if (request.mode === 'navigate') {
    // The page, whatever its query (seed, trace, service).
    const path = url.origin + url.pathname;
    return path === scope.href || path === fileUrl(PAGE) ? fileUrl(PAGE) : null;
  }
  const version = url.searchParams.get('v');
  if (version !== null && version !== BUILD) return null;
  if ([...url.searchParams.keys()].some((key) => key !== 'v')) return null;
  const plain = url.origin + url.pathname;
  return precached.has(plain) ? plain : null;
}

self.addEventListener('fetch', (event) => {
  const key = cachedUrl(event.request);
  if (key === null) return;
  event.respondWith(fromCache(key, event.request));
});

// This worker's own cache only (never caches.match over every cache, which could answer from
// another build's); the network if the copy has gone missing.
async function fromCache(key, request) {
  const cache = await caches.open(CACHE);
  const hit = await cache.match(key);
  return hit || fetch(request);
}
