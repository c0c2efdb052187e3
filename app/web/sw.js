// The page's service worker: keeps one build of the page in the browser so that it
// plays with the network off. The build (tools/site.py) fills in VERSION, a hash of
// every file of the site, and FILES, the files kept. A new build is a new worker: it
// fetches its files into a cache of its own and waits; the page (index.html) lets it
// take over at its next start, before the game loads, so that one page never mixes
// the files of two builds.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'playday-' + VERSION;
const PREFIX = 'playday-';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // no-cache: every file is asked for again (a 304 while unchanged), never taken stale from the HTTP cache.
    await cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    // No claim: a page that started without a worker plays its first visit through to its end as it began.
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  // The page at any query is index.html; the query is read by the page itself.
  const page = url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html';
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(page ? scope.href : request, { ignoreSearch: true });
    return kept || fetch(request);
  })());
});
