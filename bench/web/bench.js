// The page's benchmark: grid for a 1920x1080 view at every zoom (the core's
// box and the canvas drawing, as the page does them on each move), and the
// sheets of a 10 000-point GPX track (reading it, the datum shift and the
// choice). Results in window.benchmark, milliseconds.
import { GridLayer } from './js/grid.js';
import { startCore, unpack, wgs84ToSheetDatum } from './js/core.js';
import { readGeoJsonText } from './js/selection.js';

const Runs = 25;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function gridAt(map, grid, centre, zoom) {
  map.setView(centre, zoom, { animate: false });
  const compute = [], draw = [], total = [];
  for (let i = 0; i < Runs; ++i) {
    const started = performance.now();
    grid.refresh();
    total.push(performance.now() - started);
    compute.push(grid.timing.compute);
    draw.push(grid.timing.draw);
  }
  const state = grid.state();
  return { zoom, scale: state.scale, sheets: state.names.length, computeMs: median(compute),
           drawMs: median(draw), totalMs: median(total), worstMs: Math.max(...total) };
}

function track(count) {
  let points = '';
  for (let i = 0; i < count; ++i) {
    const lat = 55.0 + 1.5 * Math.sin(i / 700) + i * 4e-5;
    const lon = 37.0 + 2.5 * Math.cos(i / 1100) + i * 1e-4;
    points += `<trkpt lat="${lat.toFixed(7)}" lon="${lon.toFixed(7)}"/>`;
  }
  return `<?xml version="1.0"?><gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">` +
         `<trk><trkseg>${points}</trkseg></trk></gpx>`;
}

// A good engineer's bare reading of the same file, for comparison: the
// browser's XML parser and the track points' two attributes, nothing else.
function bareRead(text) {
  const times = [];
  for (let i = 0; i < 7; ++i) {
    const t0 = performance.now();
    const xml = new DOMParser().parseFromString(text, 'text/xml');
    const flat = [];
    for (const p of xml.getElementsByTagName('trkpt'))
      flat.push(Number(p.getAttribute('lat')), Number(p.getAttribute('lon')));
    times.push(performance.now() - t0);
  }
  return median(times);
}

function gpxSheets(core, text) {
  const times = { read: [], shift: [], choice: [], total: [] };
  let counts = null;
  for (let i = 0; i < 7; ++i) {
    const t0 = performance.now();
    const geojson = readGeoJsonText('track.gpx', text);
    const t1 = performance.now();
    const flat = [];
    for (const [lon, lat] of geojson.features[0].geometry.coordinates) flat.push(lat, lon);
    const shifted = wgs84ToSheetDatum(flat);
    const t2 = performance.now();
    const selection = new core.Selection(core.defaultScales, false, false);
    selection.addRoute(shifted);
    counts = core.scales().slice(0, 7).map((s) => unpack(selection.sheets(s.index, false, true)).names.length);
    selection.delete();
    const t3 = performance.now();
    times.read.push(t1 - t0); times.shift.push(t2 - t1); times.choice.push(t3 - t2);
    times.total.push(t3 - t0);
  }
  return { points: 10000, sheetsPerScale: counts, readMs: median(times.read), bareReadMs: bareRead(text),
           shiftMs: median(times.shift), choiceMs: median(times.choice), totalMs: median(times.total) };
}

async function main() {
  const core = await startCore();
  const map = L.map('map', { zoomAnimation: false, fadeAnimation: false }).setView([55.75, 37.62], 6);
  const grid = new GridLayer(map);
  const views = [];
  const places = [['Moscow', [55.75, 37.62]], ['Chukotka, 180°', [65.5, 180]]];
  // One pass unmeasured first, so that the figures are of compiled code.
  for (const [, centre] of places)
    for (let zoom = 3; zoom <= 18; ++zoom) {
      map.setView(centre, zoom, { animate: false });
      grid.refresh();
    }
  for (const [name, centre] of places)
    for (let zoom = 3; zoom <= 18; ++zoom)
      views.push({ view: name, ...gridAt(map, grid, centre, zoom) });
  const gpx = gpxSheets(core, track(10000));
  window.benchmark = { grid: views, gpx };
  document.body.dataset.done = 'true';
}

main();
