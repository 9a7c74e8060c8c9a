// Keeps the whole game in the browser's cache so that it starts with no network. The build writes the
// cache name from the files' contents: a new build installs a new cache and drops the old one.
'use strict';
const CACHE = 'rushvale-@RV_CACHE_VERSION@';
const FILES = [
  './',
  @RV_CACHED_FILES@
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('rushvale-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The cache first: the files of one build never change, and offline there is nothing else.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') {
    return;
  }
  event.respondWith(caches.match(event.request, {ignoreSearch: true}).then((hit) => hit || fetch(event.request)));
});
