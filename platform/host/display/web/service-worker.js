// The site's offline copy. The first visit keeps every file of the site; later visits take the
// network's answer while there is one (so a new build shows at once, and the copy is renewed)
// and the kept copy when there is none. Only this site's own files, only GET.
const kCache = 'nocarrier-site';
const kSiteFiles = [
  './', 'index.html', 'nocarrier.js', 'nocarrier.wasm', 'poster.png', 'favicon.png', 'icon-192.png', 'icon-512.png',
  'manifest.webmanifest', 'demo-chapters.json',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kSiteFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // Kept once whatever the address asks of the page (?speed=4, #t=40): the file is the same.
  url.search = '';
  url.hash = '';
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          event.waitUntil(caches.open(kCache).then((cache) => cache.put(url.href, copy)));
        }
        return response;
      })
      .catch(() => caches.match(url.href).then((kept) => kept || Response.error())),
  );
});
