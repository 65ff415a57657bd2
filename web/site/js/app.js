// SheetPick's page: starts the core, then the map (tiles from a URL the user
// sets, Natural Earth offline), the sheet grid, the sheet's card, the search
// box and the selection. window.sheetpick gives tests and the benchmark the
// same objects the page uses.
//
// Query parameters: lang=en, tiles=<URL with {z}/{x}/{y}>, view=lat,lon,zoom.

import { GridLayer } from './grid.js';
import { SheetCard } from './card.js';
import { Drawing, SelectionPanel, shortWay } from './selection.js';
import { mapToSheetDatum, startCore, toDegrees, toSeconds, unpack, wgs84ToSheetDatum } from './core.js';
import { applyLanguage, t, toggleLanguage } from './i18n.js';

const DefaultTiles = 'https://tile.openstreetmap.org/{z}/{x}/{y}.png';
const TilesAttribution = '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a>';
const RegionsFromZoom = 4;
const byId = (id) => document.getElementById(id);

function say(text, isError = false) {
  const message = byId('message');
  message.textContent = text;
  message.className = isError ? 'error' : '';
}

function startView(params) {
  const view = (params.get('view') || '').split(',').map(Number);
  if (view.length === 3 && view.every(Number.isFinite))
    return { centre: [view[0], view[1]], zoom: view[2] };
  return { centre: [55.75, 37.62], zoom: 6 };
}

async function baseMap(map) {
  const renderer = L.canvas({ padding: 0.2 });
  const style = { renderer, color: '#607d8b', weight: 1, fill: true, fillColor: '#eceff1',
                  fillOpacity: 0.6, interactive: false };
  const layers = L.layerGroup();
  const load = async (name, options) => {
    const response = await fetch(`data/${name}.geojson`);
    return L.geoJSON(await response.json(), options);
  };
  const countries = await load('countries', { style });
  const regions = await load('states_provinces',
    { style: { ...style, weight: 0.5, dashArray: '2 3', fill: false } });
  layers.addLayer(countries);
  const showRegions = () => {
    if (map.getZoom() >= RegionsFromZoom) layers.addLayer(regions);
    else layers.removeLayer(regions);
  };
  map.on('zoomend', showRegions);
  showRegions();
  return layers;
}

function tileLayer(url) {
  return L.tileLayer(url, { maxZoom: 19, attribution: url === DefaultTiles ? TilesAttribution : '' });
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

  // Base map: Natural Earth at once, tiles on top where they load.
  const natural = await baseMap(map).catch(() => null);
  if (natural) natural.addTo(map);
  const tileInput = byId('tile-url');
  tileInput.value = params.get('tiles') || localStorage.getItem('sheetpick.tiles') || DefaultTiles;
  let tiles = tileLayer(tileInput.value).addTo(map);
  tileInput.addEventListener('change', () => {
    const url = tileInput.value.trim() || DefaultTiles;
    localStorage.setItem('sheetpick.tiles', url);
    tiles.remove();
    tiles = tileLayer(url);
    if (byId('show-tiles').checked) tiles.addTo(map);
  });
  byId('show-tiles').addEventListener('change', (e) => (e.target.checked ? tiles.addTo(map) : tiles.remove()));
  byId('show-countries').addEventListener('change', (e) => {
    if (natural) e.target.checked ? natural.addTo(map) : natural.remove();
  });
  byId('datum-note').textContent = t('datumNote') +
    core.datumShifts().map((s) => s.description).join('; ');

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
  const drawing = new Drawing(map, (kind, points) => selection.addDrawn(kind, points));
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
  function search(text) {
    text = text.trim();
    if (!text) return null;
    const named = core.parseName(text);
    if (!named.error) {
      say('');
      return showSheet(named.first, true);
    }
    const request = core.readRequest(text, byId('lon-first').checked);
    if (request.error) {
      say(/^\s*[A-Za-zА-Яа-яЁё]{1,2}\s*[-–—]/.test(text) ? named.error : request.error, true);
      return null;
    }
    // A point, or a segment: its ends in the sheets' datum (arc-seconds) and
    // on the map (degrees).
    const ends = [];
    for (let i = 0; i < request.ends; ++i)
      ends.push({ lat: request.lat[i], lon: request.lon[i] });
    const wgs84 = byId('datum').value === 'wgs84';
    let shown;
    if (wgs84) {
      const shifted = wgs84ToSheetDatum(ends.flatMap((p) => [toDegrees(p.lat), toDegrees(p.lon)]));
      if (shifted.error) { say(shifted.error, true); return null; }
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
    h.textContent = `${t(ends.length > 1 ? 'segmentSheets' : 'pointSheets')}: ${written} (СК-42)`;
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
    if (added && added.error) { say(added.error, true); return null; }
    const list = document.createElement('p');
    list.textContent = names.join('  ');
    extra.append(list);
    if (marker) marker.remove();
    if (ends.length > 1) {
      marker = L.polyline(shortWay(shown), { color: '#6a1b9a', weight: 3, interactive: false }).addTo(map);
      map.fitBounds(marker.getBounds(), { maxZoom: Math.max(map.getZoom(), 10) });
    } else {
      marker = L.marker(shown[0]).addTo(map);
      map.setView(marker.getLatLng(), Math.max(map.getZoom(), 10));
    }
    say('');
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
  finish.addEventListener('click', () => { drawing.finish(); finish.hidden = true; say(''); });
  map.on('dblclick', () => { finish.hidden = true; });
  byId('clear').addEventListener('click', () => selection.clear());
  byId('file').addEventListener('change', async (event) => {
    for (const file of event.target.files) await selection.addFile(file);
    event.target.value = '';
  });
  const drop = byId('drop');
  for (const target of [drop, map.getContainer()]) {
    target.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('over'); });
    target.addEventListener('dragleave', () => drop.classList.remove('over'));
    target.addEventListener('drop', async (event) => {
      event.preventDefault();
      drop.classList.remove('over');
      for (const file of event.dataTransfer.files) await selection.addFile(file);
    });
  }
  byId('download-geojson').addEventListener('click', () => selection.downloadGeoJson());
  byId('download-csv').addEventListener('click', () => selection.downloadCsv());
  byId('download-list').addEventListener('click', () => selection.downloadList());

  byId('language').addEventListener('click', () => {
    toggleLanguage();
    selection.render();
    if (card.sheet) showSheet(card.sheet);
  });

  grid.refresh();
  window.sheetpick = { core, map, grid, card, selection, search, showSheet, toSeconds };
  document.body.dataset.ready = 'true';
}

main().catch((e) => {
  say(`${e.message}`, true);
  document.body.dataset.ready = 'failed';
});
