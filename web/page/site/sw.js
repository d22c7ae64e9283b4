// After one visit the page works offline: every file of the site is kept,
// and answered from there first. A new build is a new cache; the old one
// goes when the new service worker takes over.
'use strict';

const Cache = 'raumsonde-@VERSION@';
const Files = [@FILES@];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(Cache).then((c) => c.addAll(Files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('raumsonde-') && k !== Cache).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  // The page's parameters (?zoom=2, ?sep=,) ask for the same file.
  e.respondWith(caches.open(Cache)
    .then((c) => c.match(e.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(e.request)));
});
