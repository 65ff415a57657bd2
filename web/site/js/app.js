// SheetPick's page: starts the core, then the map (tiles from a URL the user
// sets, Natural Earth offline), the sheet grid, the sheet's card, the search
// box and the selection. window.sheetpick gives tests and the benchmark the
// same objects the page uses.
//
// Query parameters: lang=en, tiles=<URL with {z}/{x}/{y}>, view=lat,lon,zoom.

import { GridLayer } from './grid.js';
import { SheetCard } from './card.js';
import { Drawing, SelectionPanel, shortWay } from './selection.js';
import { FieldPanel } from './field.js';
import { mapToSheetDatum, startCore, toDegrees, toSeconds, unpack, wgs84ToSheetDatum } from './core.js';
import { applyLanguage, coreMessage, fill, onLanguage, plural, t, toggleLanguage } from './i18n.js';

const DefaultTiles = 'https://tile.openstreetmap.org/{z}/{x}/{y}.png';
const TilesAttribution = '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a>';
const RegionsFromZoom = 4;
const BaseMapFeaturesAtOnce = 40;
const byId = (id) => document.getElementById(id);

// Shows a message; an error's text may be the core's, said in the page's language.
function say(text, isError = false) {
  const message = byId('message');
  message.textContent = isError ? text.split('\n').map(coreMessage).join('\n') : text;
  message.className = isError ? 'error' : '';
}

// ?view=lat,lon,zoom where it is a place on the map; else Moscow.
function startView(params) {
  const view = (params.get('view') || '').split(',').map(Number);
  if (view.length === 3 && view.every(Number.isFinite) && Math.abs(view[0]) <= 85 &&
      Math.abs(view[1]) <= 540 && view[2] >= 0 && view[2] <= 19)
    return { centre: [view[0], view[1]], zoom: Math.max(view[2], 3) };
  return { centre: [55.75, 37.62], zoom: 6 };
}

// Placeholders a tile address may hold (Leaflet's).
const TilePlaceholders = new Set(['z', 'x', 'y', '-y', 's', 'r']);

// Why a tile address cannot be used, or null: an http(s) address with {z},
// {x} and {y} and no placeholder Leaflet does not fill.
export function tileUrlProblem(url) {
  for (const [, name] of url.matchAll(/\{([^}]*)\}/g))
    if (!TilePlaceholders.has(name))
      return fill('tilePlaceholder', { name: `{${name}}` });
  if (!/\{z\}/.test(url) || !/\{x\}/.test(url) || !/\{-?y\}/.test(url))
    return t('tileNeeds');
  let parsed;
  try {
    parsed = new URL(url.replace(/\{[^}]*\}/g, '0'));
  } catch {
    return t('tileScheme');
  }
  return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? null : t('tileScheme');
}

function stored(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function store(key, value) {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    // Storage refused (private window, full): the setting lasts the visit.
  }
}

// Natural Earth, its regions from zoom RegionsFromZoom, on the turns of the
// world the view reaches (so that what lies across the 180th meridian has
// land on both sides). Each copy is made a few features at a time, so that no
// task holds the page up; copies out of sight are taken off the map, which
// then has fewer shapes to place at each zoom. Resolves to the layer group
// once the first copies are drawn.
async function baseMap(map) {
  const renderer = L.canvas({ padding: 0.2 });
  const style = { renderer, color: '#607d8b', weight: 1, fill: true, fillColor: '#eceff1',
                  fillOpacity: 0.6, interactive: false };
  const styles = { countries: { style },
                   states_provinces: { style: { ...style, weight: 0.5, dashArray: '2 3', fill: false } } };
  const layers = L.layerGroup();
  const load = async (name) => {
    const response = await fetch(`data/${name}.geojson`);
    if (!response.ok)
      throw new Error(`data/${name}.geojson: ${response.status}`);
    return response.json();
  };
  const data = { countries: await load('countries'), states_provinces: await load('states_provinces') };
  const copies = new Map();
  const build = async (group, name, turn) => {
    const features = data[name].features;
    for (let i = 0; i < features.length; i += BaseMapFeaturesAtOnce) {
      group.addLayer(L.geoJSON(features.slice(i, i + BaseMapFeaturesAtOnce), { ...styles[name],
        coordsToLatLng: (c) => L.latLng(c[1], c[0] + turn) }));
      await new Promise((resolve) => setTimeout(resolve));
    }
  };
  const sync = () => {
    const bounds = map.getBounds();
    const turns = [0];
    if (bounds.getWest() < -180) turns.push(-360);
    if (bounds.getEast() > 180) turns.push(360);
    const names = map.getZoom() >= RegionsFromZoom ? ['countries', 'states_provinces'] : ['countries'];
    const wanted = new Set(names.flatMap((name) => turns.map((turn) => `${name}:${turn}`)));
    const building = [];
    for (const key of wanted) {
      if (!copies.has(key)) {
        const group = L.layerGroup();
        const [name, turn] = key.split(':');
        copies.set(key, group);
        building.push(build(group, name, Number(turn)));
      }
      if (!layers.hasLayer(copies.get(key)))
        layers.addLayer(copies.get(key));
    }
    for (const [key, group] of copies)
      if (!wanted.has(key) && layers.hasLayer(group))
        layers.removeLayer(group);
    return Promise.all(building);
  };
  map.on('moveend', sync);
  layers.addTo(map);
  await sync();
  return layers;
}

function tileLayer(url) {
  return L.tileLayer(url, { maxZoom: 19, attribution: url === DefaultTiles ? TilesAttribution : '' });
}

// Four bare numbers read as a segment longer than 5 degrees may well be
// degrees and minutes typed without their marks: the hint sheetpick-cli gives.
const WideSegmentDegrees = 5;
function fourNumbersWarning(text, request) {
  const wide = WideSegmentDegrees * 3600;
  if (Math.abs(request.lat[1] - request.lat[0]) <= wide && Math.abs(request.lon[1] - request.lon[0]) <= wide)
    return '';
  const parts = text.split(/[\s,]+/).filter(Boolean);
  if (parts.length !== 4 || !parts.every((p) => /^[-+]?[\d.]*\d[\d.]*$/.test(p)))
    return '';
  const whole = (p) => !p.includes('.');
  const minutes = (p) => /^\d/.test(p) && Number(p) < 60;
  if (!whole(parts[0]) || !whole(parts[2]) || !minutes(parts[1]) || !minutes(parts[3]))
    return '';
  return fill('fourNumbers', { text, hint: `${parts[0]}°${parts[1]}' ${parts[2]}°${parts[3]}'` });
}

// The service worker (sw.js) that keeps the site for use without a network,
// and the size the tiles it keeps may take (MB, kept in the browser).
function startOffline() {
  const limitInput = byId('tile-limit');
  const kept = Number(stored('sheetpick.tileLimitMB'));
  if (stored('sheetpick.tileLimitMB') !== null && Number.isFinite(kept) && kept >= 0)
    limitInput.value = String(kept);
  if (!('serviceWorker' in navigator))
    return { ready: Promise.resolve(null) };
  const shown = (data) => {
    if (data && Number.isFinite(data.tileBytes))
      byId('tiles-kept').textContent = fill('tilesKept', { count: plural(data.tiles, 'tiles'),
                                                           size: (data.tileBytes / 1048576).toFixed(1) });
  };
  // A message to the worker, its answer shown.
  const send = (message) => navigator.serviceWorker.ready.then((registration) => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = (event) => { shown(event.data); resolve(event.data); };
    registration.active.postMessage(message, [channel.port2]);
  }));
  const setLimit = () => {
    const mb = Number(limitInput.value);
    if (!Number.isFinite(mb) || mb < 0) {
      limitInput.setAttribute('aria-invalid', 'true');
      return;
    }
    limitInput.setAttribute('aria-invalid', 'false');
    store('sheetpick.tileLimitMB', String(mb));
    send({ tileLimit: Math.round(mb * 1048576) });
  };
  limitInput.addEventListener('change', setLimit);
  const ready = navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready)
    .then((registration) => { setLimit(); return registration; })
    .catch(() => null);
  return { ready, ask: () => send({ tilesKept: true }) };
}

async function main() {
  const params = new URLSearchParams(location.search);
  applyLanguage();
  const core = await startCore();

  const { centre, zoom } = startView(params);
  // From zoom 3 a wide screen holds the world once; below it the grid of the
  // world's copies would not be drawn within a frame.
  const map = L.map('map', { zoomControl: true, worldCopyJump: false, minZoom: 3 })
    .setView(centre, zoom);
  map.attributionControl.setPrefix('<a href="https://leafletjs.com">Leaflet</a>');
  L.control.scale({ imperial: false }).addTo(map);

  // Base map: tiles where they load, Natural Earth under them as it comes
  // (the grid and the search do not wait for it).
  const loading = byId('loading');
  loading.textContent = t('loadingBase');
  let natural = null;
  const naturalLoaded = baseMap(map).then((layers) => {
    natural = layers;
    if (!byId('show-countries').checked) natural.remove();
  }).catch(() => null).finally(() => { loading.textContent = ''; });

  // The tile address: the query's, else the one kept, else the default; one
  // that cannot be used is said and never stops the page (a kept one is
  // forgotten).
  const tileInput = byId('tile-url');
  let tileUrl = DefaultTiles;
  for (const [url, kept] of [[params.get('tiles'), false], [stored('sheetpick.tiles'), true]]) {
    if (!url) continue;
    const problem = tileUrlProblem(url);
    if (!problem) { tileUrl = url; break; }
    say(fill(kept ? 'tileUrlStoredBad' : 'tileUrlBad', { why: problem }), true);
    if (kept) store('sheetpick.tiles', null);
  }
  tileInput.value = tileUrl;
  let tilesFailing = false;
  const tilesNote = () => {
    byId('tiles-note').textContent = tilesFailing ? t('tilesFailed') : '';
  };
  const makeTiles = (url) => {
    const layer = tileLayer(url);
    layer.on('tileerror', () => {
      if (!tilesFailing) { tilesFailing = true; tilesNote(); map.attributionControl.removeAttribution(TilesAttribution); }
    });
    layer.on('tileload', () => {
      if (tilesFailing) { tilesFailing = false; tilesNote(); if (url === DefaultTiles) map.attributionControl.addAttribution(TilesAttribution); }
    });
    return layer;
  };
  let tiles = makeTiles(tileUrl).addTo(map);
  tileInput.addEventListener('change', () => {
    const url = tileInput.value.trim() || DefaultTiles;
    const problem = tileUrlProblem(url);
    tileInput.setAttribute('aria-invalid', problem ? 'true' : 'false');
    if (problem) {
      say(fill('tileUrlBad', { why: problem }), true);
      return;
    }
    say('');
    store('sheetpick.tiles', url === DefaultTiles ? null : url);
    tiles.remove();
    tilesFailing = false;
    tilesNote();
    tiles = makeTiles(url);
    if (byId('show-tiles').checked) tiles.addTo(map);
  });
  byId('show-tiles').addEventListener('change', (e) => (e.target.checked ? tiles.addTo(map) : tiles.remove()));
  byId('show-countries').addEventListener('change', (e) => {
    if (natural) e.target.checked ? natural.addTo(map) : natural.remove();
  });
  const datumNote = () => {
    byId('datum-note').textContent = t('datumNote') +
      core.datumShifts().map((s) => s.description).join('; ');
  };
  datumNote();
  onLanguage(() => { datumNote(); tilesNote(); });

  // On a narrow screen the panel opens and closes under the map.
  const panel = byId('panel');
  const toggle = byId('panel-toggle');
  const setPanel = (open) => {
    panel.classList.toggle('open', open);
    toggle.setAttribute('aria-expanded', open ? 'true' : 'false');
    toggle.dataset.i18n = open ? 'hidePanel' : 'showPanel';
    toggle.textContent = t(toggle.dataset.i18n);
    map.invalidateSize();
  };
  toggle.addEventListener('click', () => setPanel(!panel.classList.contains('open')));
  new ResizeObserver(() => map.invalidateSize()).observe(map.getContainer());

  // The grid and its scale.
  const grid = new GridLayer(map);
  const gridScale = byId('grid-scale');
  for (const scale of core.scales())
    gridScale.append(new Option(scale.title, scale.index));
  gridScale.addEventListener('change', () => grid.setScale(gridScale.value));
  grid.onChange((current) => {
    byId('grid-status').textContent = current.tooMany ? t('gridTooFine')
      : `${core.scales()[current.scale].title}: ${current.names.length}`;
  });

  const southMark = byId('south-mark');
  const card = new SheetCard(byId('card'), map, (sheet, { fly } = {}) => showSheet(sheet, fly));
  function showSheet(sheet, fly = false, extra = null) {
    const info = card.open(sheet, southMark.checked, extra);
    if (info && fly)
      map.fitBounds(card.bounds(), { maxZoom: 17 });
    return info;
  }

  // A click on the map opens the card of the sheet of the grid's scale there.
  const drawing = new Drawing(map, (kind, points) => selection.addDrawn(kind, points),
                              () => { byId('draw-finish').hidden = true; say(''); });
  map.on('click', (event) => {
    if (drawing.active())
      return;
    const p = mapToSheetDatum(event.latlng.lat, event.latlng.lng);
    const sheet = core.sheetAt(grid.scale(), p.lat, p.lon);
    if (sheet.error) say(sheet.error, true);
    else {
      showSheet(sheet);
      say(p.shifted ? '' : t('notShifted'));
    }
  });

  // Search: a sheet's name, else coordinates.
  let marker = null;
  byId('search').addEventListener('submit', (event) => {
    event.preventDefault();
    search(byId('search-text').value);
  });
  // A search that finds nothing leaves no card or marker of an earlier one.
  function failed(error) {
    say(error, true);
    card.close();
    if (marker) { marker.remove(); marker = null; }
    return null;
  }
  function search(text) {
    text = text.trim();
    if (!text) return null;
    const named = core.parseName(text);
    if (!named.error) {
      say('');
      if (marker) { marker.remove(); marker = null; }
      return showSheet(named.first, true);
    }
    // Text that starts as a name (a letter or two, perhaps a column number,
    // then a dash) gets the name reader's answer.
    if (/^\s*[A-Za-zА-Яа-яЁё]{1,2}\s*(\d+\s*)?[-–—]/.test(text))
      return failed(named.error);
    const request = core.readRequest(text, byId('lon-first').checked);
    if (request.error)
      return failed(request.error);
    // A point, or a segment: its ends in the sheets' datum (arc-seconds) and
    // on the map (degrees).
    const ends = [];
    for (let i = 0; i < request.ends; ++i)
      ends.push({ lat: request.lat[i], lon: request.lon[i] });
    const wgs84 = byId('datum').value === 'wgs84';
    let shown;
    if (wgs84) {
      const shifted = wgs84ToSheetDatum(ends.flatMap((p) => [toDegrees(p.lat), toDegrees(p.lon)]));
      if (shifted.error) return failed(shifted.error);
      shown = ends.map((p) => [toDegrees(p.lat), toDegrees(p.lon)]);
      ends.forEach((p, i) => { p.lat = shifted[2 * i]; p.lon = shifted[2 * i + 1]; });
    } else {
      shown = ends.map((p) => {
        const back = core.toWgs84(p.lat, p.lon);
        return [toDegrees(back.lat), toDegrees(back.lon)];
      });
    }
    const { lat, lon } = ends[0];
    // The sheets of the point or the segment at every scale, and the card of
    // the grid's sheet at the (first) end.
    const extra = document.createElement('div');
    extra.id = 'point-sheets';
    const h = document.createElement('h3');
    const written = ends.map((p) => `${core.degrees(p.lat)} ${core.degrees(p.lon)}`).join(' — ');
    h.textContent = `${t(ends.length > 1 ? 'segmentSheets' : 'pointSheets')}: ${written} (${t('sk42')})`;
    extra.append(h);
    // As sheetpick-cli takes a typed line: SK-42 exactly as typed (a point on
    // an edge gets the sheets on both sides), WGS 84 shifted with the edge
    // tolerance of positions that come from elsewhere; a segment straight, or
    // along the great circle where that is asked for.
    const choice = new core.Selection((1 << core.scales().length) - 1, !wgs84, byId('sphere').checked);
    const added = ends.length > 1
      ? choice.addRoute(Float64Array.from(ends.flatMap((p) => [p.lat, p.lon])))
      : choice.addPoint(lat, lon);
    const names = [];
    if (!(added && added.error))
      for (const scale of core.scales())
        names.push(...unpack(choice.sheets(scale.index, false, southMark.checked)).names);
    choice.delete();
    if (added && added.error) return failed(added.error);
    const list = document.createElement('ul');
    list.className = 'point-names';
    for (const name of names) {
      const li = document.createElement('li');
      li.textContent = name;
      list.append(li);
    }
    extra.append(list);
    if (marker) marker.remove();
    if (ends.length > 1) {
      marker = L.polyline(shortWay(shown), { color: '#6a1b9a', weight: 3, interactive: false }).addTo(map);
      map.fitBounds(marker.getBounds(), { maxZoom: Math.max(map.getZoom(), 10) });
    } else {
      marker = L.marker(shown[0]).addTo(map);
      map.setView(marker.getLatLng(), Math.max(map.getZoom(), 10));
    }
    say(ends.length > 1 ? fourNumbersWarning(text, request) : '');
    const info = showSheet(core.sheetAt(grid.scale(), lat, lon), false, extra);
    return { lat, lon, ends, names, info };
  }

  // The selection: drawing, files, scales, downloads.
  const scalesBox = byId('scales');
  for (const scale of core.scales()) {
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.value = scale.index;
    box.checked = (core.defaultScales >> scale.index) & 1;
    label.append(box, ` ${scale.title}`);
    scalesBox.append(label);
  }
  const selection = new SelectionPanel(map, {
    scales: scalesBox, issued: byId('issued'), southMark, sphere: byId('sphere'), list: byId('chosen'),
  }, say);
  scalesBox.addEventListener('change', () => selection.rebuild());
  byId('sphere').addEventListener('change', () => selection.rebuild());
  byId('issued').addEventListener('change', () => selection.render());
  southMark.addEventListener('change', () => {
    selection.render();
    grid.setSouthMark(southMark.checked);
    if (card.sheet) showSheet(card.sheet);
  });
  const finish = byId('draw-finish');
  for (const [id, kind] of [['draw-route', 'route'], ['draw-area', 'area']])
    byId(id).addEventListener('click', () => { drawing.start(kind); finish.hidden = false; say(t('drawingHint')); });
  finish.addEventListener('click', () => {
    if (!drawing.finish())
      say(fill('needVertices', { count: drawing.missing() }), true);
  });
  byId('clear').addEventListener('click', () => selection.clear());
  byId('file').addEventListener('change', async (event) => {
    const files = [...event.target.files];
    event.target.value = '';
    await selection.addFiles(files);
  });
  const drop = byId('drop');
  for (const target of [drop, map.getContainer()]) {
    target.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('over'); });
    target.addEventListener('dragleave', () => drop.classList.remove('over'));
    target.addEventListener('drop', async (event) => {
      event.preventDefault();
      drop.classList.remove('over');
      await selection.addFiles([...event.dataTransfer.files]);
    });
  }
  byId('download-geojson').addEventListener('click', () => selection.downloadGeoJson());
  byId('download-csv').addEventListener('click', () => selection.downloadCsv());
  byId('download-list').addEventListener('click', () => selection.downloadList());

  byId('language').addEventListener('click', () => {
    toggleLanguage();
    byId('language').lang = t('other') === 'English' ? 'en' : 'ru';
    selection.render();
    if (card.sheet) showSheet(card.sheet);
    grid.refresh();
  });

  // In the field: the position, its sheets, the track.
  const field = new FieldPanel(map, { locate: byId('locate'), record: byId('record'),
    trackSheets: byId('track-sheets'), here: byId('here'), status: byId('field-status') },
    selection, () => southMark.checked);
  southMark.addEventListener('change', () => field.showHere());
  onLanguage(() => field.showHere());

  // Offline: the site and the tiles seen kept by the service worker.
  const offline = startOffline();

  grid.refresh();
  window.sheetpick = { field, offline, core, map, grid, card, selection, search, showSheet, toSeconds, naturalLoaded,
                       setPanel, tileUrlProblem };
  document.body.dataset.ready = 'true';
}

main().catch((e) => {
  say(`${e.message}`, true);
  document.body.dataset.ready = 'failed';
});
