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

// A reminder touched: back to the game's tab, or the game opened anew.
self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  event.waitUntil(self.clients.matchAll({type: 'window'})
    .then((tabs) => (tabs.length > 0 ? tabs[0].focus() : self.clients.openWindow('./'))));
});

// The cache first: the files of one build never change, and offline there is nothing else.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') {
    return;
  }
  event.respondWith(caches.match(event.request, {ignoreSearch: true}).then((hit) => hit || fetch(event.request)));
});
