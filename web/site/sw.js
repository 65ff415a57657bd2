// SheetPick's service worker: the page works with no network after the first
// visit. The site's own files are fetched from the network when it answers
// (so that a rebuilt site is taken at once) and from the cache when it does
// not; tiles seen while online are kept for offline use up to the size the
// page sets (0 keeps none), the oldest dropped first.

const SiteCache = 'sheetpick-site';
const TileCache = 'sheetpick-tiles';
const SettingsUrl = 'sheetpick-settings/tile-limit';
const DefaultTileLimit = 50 * 1024 * 1024;
const NetworkWait = 4000;  // ms before a slow network gives way to the cache

const Site = [
  './', 'index.html', 'manifest.webmanifest', 'favicon.svg',
  'css/sheetpick.css', 'lib/leaflet.css', 'lib/leaflet.js', 'lib/togeojson.umd.js',
  'lib/images/layers.png', 'lib/images/layers-2x.png', 'lib/images/marker-icon.png',
  'lib/images/marker-icon-2x.png', 'lib/images/marker-shadow.png',
  'js/app.js', 'js/card.js', 'js/core.js', 'js/grid.js', 'js/i18n.js', 'js/selection.js',
  'js/choice-worker.js', 'js/field.js', 'js/sheetpick-core.js', 'js/sheetpick-core.wasm',
  'data/countries.geojson', 'data/states_provinces.geojson',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(SiteCache).then((cache) => cache.addAll(Site)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

async function tileLimit() {
  const settings = await caches.open(SiteCache);
  const kept = await settings.match(SettingsUrl);
  if (!kept)
    return DefaultTileLimit;
  const limit = Number(await kept.text());
  return Number.isFinite(limit) && limit >= 0 ? limit : DefaultTileLimit;
}

// The tiles kept and their bytes, counted once a start of the worker.
let tileBytes = null;
const tileSizes = new Map();

async function countTiles(cache) {
  if (tileBytes !== null)
    return;
  tileBytes = 0;
  for (const request of await cache.keys()) {
    const response = await cache.match(request);
    const size = response ? (await response.clone().blob()).size : 0;
    tileSizes.set(request.url, size);
    tileBytes += size;
  }
}

async function trimTiles(cache, limit) {
  if (tileBytes <= limit)
    return;
  for (const request of await cache.keys()) {  // oldest first
    if (tileBytes <= limit)
      break;
    await cache.delete(request);
    tileBytes -= tileSizes.get(request.url) || 0;
    tileSizes.delete(request.url);
  }
}

async function keepTile(request, response) {
  const limit = await tileLimit();
  const cache = await caches.open(TileCache);
  await countTiles(cache);
  if (limit === 0)
    return;
  const size = (await response.clone().blob()).size;
  if (size > limit)
    return;
  if (tileSizes.has(request.url))
    tileBytes -= tileSizes.get(request.url);
  await cache.put(request.url, response);
  tileSizes.set(request.url, size);
  tileBytes += size;
  await trimTiles(cache, limit);
}

// A tile from the network, kept when it can be read (CORS), else from the cache.
async function tile(request) {
  try {
    const response = await fetch(request.url, { mode: 'cors', credentials: 'omit' });
    if (response.ok)
      await keepTile(request, response.clone());
    return response;
  } catch {
    const kept = await caches.match(request.url, { cacheName: TileCache });
    if (kept)
      return kept;
    return fetch(request);  // a server without CORS: as the page asked, not kept
  }
}

function timeout(ms) {
  return new Promise((resolve) => setTimeout(() => resolve(null), ms));
}

async function siteFile(request) {
  const cache = await caches.open(SiteCache);
  const network = fetch(request).then(async (response) => {
    if (response.ok && request.method === 'GET')
      await cache.put(request, response.clone());
    return response;
  });
  const kept = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
  if (!kept)
    return network;
  const answer = await Promise.race([network.catch(() => null), timeout(NetworkWait)]);
  return answer || kept;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET')
    return;
  const url = new URL(request.url);
  if (url.origin === self.location.origin)
    event.respondWith(siteFile(request));
  else if (request.destination === 'image' && /^https?:$/.test(url.protocol))
    event.respondWith(tile(request));
});

// The page sets the tiles' size ({tileLimit: bytes}) and asks what is kept
// ({tilesKept: true}); the answer, {tileBytes, tiles, tileLimit}, goes to the
// port sent with the message.
self.addEventListener('message', (event) => {
  const data = event.data || {};
  const reply = (message) => event.ports[0]?.postMessage(message);
  event.waitUntil((async () => {
    const tiles = await caches.open(TileCache);
    if (Number.isFinite(data.tileLimit) && data.tileLimit >= 0) {
      const settings = await caches.open(SiteCache);
      await settings.put(SettingsUrl, new Response(String(data.tileLimit)));
      await countTiles(tiles);
      await trimTiles(tiles, data.tileLimit);
    }
    await countTiles(tiles);
    reply({ tileBytes, tiles: tileSizes.size, tileLimit: await tileLimit() });
  })().catch((e) => reply({ error: String(e) })));
});
