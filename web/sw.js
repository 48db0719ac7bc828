// SPDX-License-Identifier: GPL-3.0-or-later
// The service worker of Velkorn's page: it keeps every file of the site, so
// after one visit the page opens and runs with the network gone. The site
// assembly writes the version and the file list below.
const SiteVersion = "unsealed";
const SiteFiles = ["./"];

const CacheName = `velkorn-site-${SiteVersion}`;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CacheName)
      .then((cache) => cache.addAll(SiteFiles.map((file) => new Request(file, { cache: "reload" }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(names.filter((name) => name.startsWith("velkorn-site-") && name !== CacheName).map((name) => caches.delete(name))),
      )
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(request));
});

function isPage(url) {
  const scope = new URL(self.registration.scope);
  return url.pathname === scope.pathname || url.pathname === `${scope.pathname}index.html`;
}

// The site's own files come from the cache; the page, whatever its query
// (?mod=...), is index.html. Anything else (a mod that ?mod= names) comes from
// the network and is kept, so a preloaded mod works offline too.
async function answer(request) {
  const cache = await caches.open(CacheName);
  if (request.mode === "navigate" && isPage(new URL(request.url))) {
    const page = await cache.match("./");
    if (page) return page;
  }
  const kept = await cache.match(request);
  if (kept) return kept;
  const extras = await caches.open("velkorn-extras");
  try {
    const response = await fetch(request);
    if (response.ok && response.type === "basic") await extras.put(request, response.clone());
    return response;
  } catch (error) {
    const stored = await extras.match(request);
    if (stored) return stored;
    throw error;
  }
}
