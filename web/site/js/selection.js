// Routes and areas, drawn on the map or read from dropped GPX, KML and
// GeoJSON files, and the sheets they choose: one choice of the core
// (core.Selection) for all of them, listed per scale, highlighted on the map
// and written as GeoJSON, CSV or the list file (code page 1251).
//
// Positions drawn on the map are taken to SK-42 as the map draws sheets
// (shifted where a transformation holds); positions from files are WGS 84
// and are refused outside every transformation, as sheetpick-cli refuses
// them, unless a GeoJSON file names SK-42 as its CRS (fileDatum). GPX and
// KML are read by togeojson.

import { mapToSheetDatum, theCore, toDegrees, toSeconds, unpack, wgs84ToSheetDatum } from './core.js';
import { coreMessage, plural, t } from './i18n.js';

const MostHighlighted = 3000;  // sheets highlighted at one scale, at most

// The parts of a GeoJSON geometry as the core takes them: points, routes
// (one a line or a part of a multi-line) and areas (a polygon's rings).
function* parts(geometry) {
  if (!geometry)
    return;
  switch (geometry.type) {
    case 'Point': yield { kind: 'point', rings: [[geometry.coordinates]] }; break;
    case 'MultiPoint': for (const p of geometry.coordinates) yield { kind: 'point', rings: [[p]] }; break;
    case 'LineString': yield { kind: 'route', rings: [geometry.coordinates] }; break;
    case 'MultiLineString': for (const l of geometry.coordinates) yield { kind: 'route', rings: [l] }; break;
    case 'Polygon': yield { kind: 'area', rings: geometry.coordinates }; break;
    case 'MultiPolygon': for (const p of geometry.coordinates) yield { kind: 'area', rings: p }; break;
    case 'GeometryCollection': for (const g of geometry.geometries) yield* parts(g); break;
    default: throw new Error(`geometry type ${geometry.type}`);
  }
}

export function readGeoJsonText(name, text) {
  const lower = name.toLowerCase();
  if (lower.endsWith('.gpx') || lower.endsWith('.kml')) {
    const xml = new DOMParser().parseFromString(text, 'text/xml');
    if (xml.querySelector('parsererror'))
      throw new Error('not well-formed XML');
    return lower.endsWith('.gpx') ? toGeoJSON.gpx(xml) : toGeoJSON.kml(xml);
  }
  return JSON.parse(text);
}

// The datum of a GeoJSON file's positions from its "crs" member (the older
// form GDAL and QGIS still write): 'wgs84' where it names none, WGS 84 or
// CRS84; 'sk42' where it names the sheets' datum (EPSG:4284), whose positions
// are taken as they are. Any other CRS is refused: its numbers are not
// degrees in either datum.
export function fileDatum(geojson) {
  if (geojson.crs == null)
    return 'wgs84';
  const name = geojson.crs.type === 'name' && geojson.crs.properties ? geojson.crs.properties.name : null;
  const code = typeof name === 'string' &&
    /^(?:urn:ogc:def:crs:)?(EPSG|OGC)(?::[0-9.]*)?::?([A-Za-z0-9]+)$/i.exec(name.trim());
  const key = code ? `${code[1].toUpperCase()}:${code[2].toUpperCase()}` : null;
  if (key === 'EPSG:4326' || key === 'OGC:CRS84')
    return 'wgs84';
  if (key === 'EPSG:4284')
    return 'sk42';
  throw new Error(`${t('fileCrs')}: ${typeof name === 'string' ? name : JSON.stringify(geojson.crs)}`);
}

function features(geojson) {
  if (geojson.type === 'FeatureCollection')
    return geojson.features;
  if (geojson.type === 'Feature')
    return [geojson];
  return [{ type: 'Feature', geometry: geojson, properties: {} }];
}

function download(name, type, data) {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// A longitude moved by whole turns to within half a turn of `near`.
function onTurnNear(lng, near) {
  return lng + Math.round((near - lng) / 360) * 360;
}

// A route's legs run the short way round, as the core takes them: each
// longitude is drawn on the turn nearest the one before, so that a leg across
// the 180th meridian is not drawn round the world.
export function shortWay(latlngs) {
  const drawn = [];
  for (const [lat, lng] of latlngs)
    drawn.push([lat, onTurnNear(lng, drawn.length ? drawn[drawn.length - 1][1] : lng)]);
  return drawn;
}

// Parts of one file (each an array of rings of [lat, lng]) laid on the turns
// of the world that keep them together: as they are, or with the parts west
// of Greenwich a turn east, whichever spans fewer degrees of longitude. A
// shape split at the 180th meridian is then drawn whole. Changes them in place.
export function placeBeside(partList) {
  const middle = (part) => {
    let west = Infinity, east = -Infinity;
    for (const [, lng] of part[0]) { west = Math.min(west, lng); east = Math.max(east, lng); }
    return (west + east) / 2;
  };
  const span = (moved) => {
    let west = Infinity, east = -Infinity;
    for (const part of partList) {
      const turn = moved && middle(part) < 0 ? 360 : 0;
      for (const ring of part)
        for (const [, lng] of ring) { west = Math.min(west, lng + turn); east = Math.max(east, lng + turn); }
    }
    return east - west;
  };
  if (!partList.length || span(true) >= span(false))
    return;
  for (const part of partList)
    if (middle(part) < 0)
      for (const ring of part)
        for (const p of ring) p[1] += 360;
}

// The choice's own thread (choice-worker.js): call(op, fields) answers with
// the worker's result, a promise.
class ChoiceWorker {
  constructor() {
    this.worker = new Worker(new URL('./choice-worker.js', import.meta.url));
    this.next = 1;
    this.waiting = new Map();
    this.worker.onmessage = ({ data }) => {
      const done = this.waiting.get(data.id);
      this.waiting.delete(data.id);
      if (done) done(data.result);
    };
    this.worker.onerror = (event) => {
      for (const done of this.waiting.values()) done({ error: event.message || 'worker failed' });
      this.waiting.clear();
    };
  }

  call(op, fields = {}) {
    const id = this.next++;
    return new Promise((resolve) => {
      this.waiting.set(id, resolve);
      this.worker.postMessage({ id, op, ...fields });
    });
  }
}

// Lines of the list drawn as it scrolls: only the rows in sight are in the
// page, their names asked of the worker a page at a time.
const RowHeight = 22;
const NamesPage = 500;
// Browsers lay out no element much taller than 33 million pixels: a longer
// list scrolls through a shorter height in proportion.
const MostListPixels = 8_000_000;

class SheetList {
  constructor(container, fetchPage) {
    this.container = container;
    this.fetchPage = fetchPage;  // (start, count) => promise of names
    this.total = 0;
    this.pages = new Map();
    this.generation = 0;
    this.scroller = document.createElement('div');
    this.scroller.className = 'sheet-list';
    this.scroller.tabIndex = 0;
    this.scroller.setAttribute('role', 'list');
    this.spacer = document.createElement('div');
    this.spacer.className = 'sheet-list-spacer';
    this.scroller.append(this.spacer);
    this.scroller.addEventListener('scroll', () => this.draw());
    container.append(this.scroller);
  }

  show(total, label) {
    ++this.generation;
    this.total = total;
    this.pages.clear();
    this.scroller.setAttribute('aria-label', label);
    this.spacer.style.height = `${Math.min(total * RowHeight, MostListPixels)}px`;
    this.scroller.scrollTop = 0;
    this.scroller.hidden = total === 0;
    this.draw();
  }

  page(index) {
    if (!this.pages.has(index)) {
      const generation = this.generation;
      const promise = this.fetchPage(index * NamesPage, NamesPage).then((names) => {
        if (generation === this.generation) {
          this.pages.set(index, names);
          this.draw();
        }
        return names;
      });
      this.pages.set(index, promise);
    }
    return this.pages.get(index);
  }

  // The rows in sight (and a few round them).
  draw() {
    const height = this.scroller.clientHeight || 10 * RowHeight;
    const top = this.scroller.scrollTop;
    // The row at the top of the view (fractional) and where rows are laid.
    let at = top / RowHeight;
    if (this.total * RowHeight > MostListPixels) {
      const inSight = height / RowHeight;
      at = top / Math.max(1, MostListPixels - height) * Math.max(0, this.total - inSight);
    }
    const place = (i) => top + (i - at) * RowHeight;
    const first = Math.max(0, Math.floor(at) - 5);
    const last = Math.min(this.total, Math.ceil(at + height / RowHeight) + 5);
    const rows = [];
    for (let i = first; i < last; ++i) {
      const names = this.page(Math.floor(i / NamesPage));
      const row = document.createElement('div');
      row.className = 'sheet-row';
      row.setAttribute('role', 'listitem');
      row.style.top = `${place(i)}px`;
      row.textContent = Array.isArray(names) ? names[i % NamesPage] ?? '' : '…';
      rows.push(row);
    }
    this.spacer.replaceChildren(...rows);
  }

  // The names in sight, for tests.
  visible() {
    return [...this.spacer.children].map((row) => row.textContent);
  }
}

export class SelectionPanel {
  // `controls`: the panel's elements (scales, issued, southMark, sphere, list);
  // `say(text, isError)` reports to the user.
  constructor(map, controls, say) {
    this.map = map;
    this.controls = controls;
    this.say = say;
    this.items = [];  // {kind, rings: arrays of arc-seconds lat, lon, lat...}
    this.unshifted = false;  // a drawn position outside every transformation
    this.layers = L.featureGroup().addTo(map);
    this.highlight = L.featureGroup().addTo(map);
    this.worker = new ChoiceWorker();
    this.highlighted = null;
    this.counts = [];
    this.busy = Promise.resolve();
    this.generation = 0;
    const list = controls.list;
    this.summary = document.createElement('div');
    this.summary.className = 'scale-counts';
    this.listTitle = document.createElement('h3');
    this.listTitle.className = 'list-title';
    this.drawnNote = document.createElement('p');
    this.drawnNote.className = 'note';
    list.append(this.summary, this.drawnNote, this.listTitle);
    this.list = new SheetList(list, (start, count) => this.names(this.highlighted, start, count));
    this.rebuild();
  }

  scaleMask() {
    let mask = 0;
    for (const box of this.controls.scales.querySelectorAll('input'))
      if (box.checked)
        mask |= 1 << Number(box.value);
    return mask;
  }

  chosenScales() {
    return [...this.controls.scales.querySelectorAll('input')]
      .filter((box) => box.checked).map((box) => Number(box.value));
  }

  options() {
    return { scales: this.chosenScales(), issued: this.controls.issued.checked,
             southMark: this.controls.southMark.checked };
  }

  // Work on the choice, one step after another; settled() waits for all.
  queue(step) {
    this.busy = this.busy.then(step, step);
    return this.busy;
  }

  settled() {
    return this.busy;
  }

  // A new choice of the scales asked for, with every item in it.
  rebuild() {
    return this.queue(async () => {
      this.working(true);
      const { errors, counts, error } = await this.worker.call('rebuild',
        { mask: this.scaleMask(), sphere: this.controls.sphere.checked, items: this.items,
          ...this.options() });
      if (error) this.say(error, true);
      else if (errors && Object.keys(errors).length) this.say(Object.values(errors)[0], true);
      this.counts = counts || [];
      await this.show();
    });
  }

  // Adds an item and draws it; resolves to an error or null.
  add(item, latlngs) {
    return this.queue(async () => {
      this.working(true);
      const { error, counts } = await this.worker.call('add', { item, ...this.options() });
      if (error) {
        this.working(false);
        return error;
      }
      this.counts = counts;
      this.items.push(item);
      const style = { color: '#6a1b9a', weight: 3, interactive: false };
      if (item.kind === 'point')
        L.circleMarker(latlngs[0][0], { ...style, radius: 5 }).addTo(this.layers);
      else if (item.kind === 'route')
        L.polyline(shortWay(latlngs[0]), style).addTo(this.layers);
      else
        L.polygon(latlngs, { ...style, fillOpacity: 0.1 }).addTo(this.layers);
      return null;
    });
  }

  // A route or an area drawn on the map (Leaflet's latlngs, degrees).
  async addDrawn(kind, latlngs) {
    const ring = [];
    let shifted = true;
    for (const p of latlngs) {
      const q = mapToSheetDatum(p.lat, p.lng);
      ring.push(q.lat, q.lon);
      shifted &&= q.shifted;
    }
    const error = await this.add({ kind, rings: [ring] }, [latlngs.map((p) => [p.lat, p.lng])]);
    if (error)
      this.say(error, true);
    else if (!shifted)
      this.unshifted = true;
    await this.render();
  }

  // A file's features; resolves to the number taken and the errors.
  async addGeoJson(geojson) {
    const taken = [];
    const errors = [];
    const found = [];
    const sk42 = fileDatum(geojson) === 'sk42';
    for (const feature of features(geojson)) {
      for (const part of parts(feature.geometry)) {
        const rings = [];
        const latlngs = [];
        for (const ring of part.rings) {
          const flat = [];
          for (const [lon, lat] of ring)
            flat.push(lat, lon);
          if (sk42) {
            // As they are; drawn on the map where they lie in WGS 84.
            rings.push(flat.map(toSeconds));
            latlngs.push(ring.map(([lon, lat]) => {
              const back = theCore().toWgs84(toSeconds(lat), toSeconds(lon));
              return [toDegrees(back.lat), toDegrees(back.lon)];
            }));
            continue;
          }
          const shifted = wgs84ToSheetDatum(flat);
          if (shifted.error) {
            errors.push(shifted.error);
            rings.length = 0;
            break;
          }
          rings.push(Array.from(shifted));
          latlngs.push(ring.map(([lon, lat]) => [lat, lon]));
        }
        if (rings.length)
          found.push({ item: { kind: part.kind, rings }, latlngs });
      }
    }
    // Parts split at the 180th meridian (as RFC 7946 and Natural Earth write
    // them) are drawn side by side, not a turn of the world apart.
    placeBeside(found.map((f) => f.latlngs));
    for (const { item, latlngs } of found) {
      const error = await this.add(item, latlngs);
      if (error)
        errors.push(error);
      else
        taken.push(item);
    }
    await this.render();
    return { taken: taken.length, errors };
  }

  // Reads a file; resolves to {name, taken, errors} or {name, failed}.
  async readFile(file) {
    try {
      const geojson = readGeoJsonText(file.name, await file.text());
      return { name: file.name, ...(await this.addGeoJson(geojson)) };
    } catch (e) {
      return { name: file.name, failed: e.message };
    }
  }

  // Files dropped or chosen together: each file's outcome on its own line.
  async addFiles(files) {
    const outcomes = [];
    for (const file of files)
      outcomes.push(await this.readFile(file));
    const lines = outcomes.map((o) => {
      if (o.failed)
        return `${t('fileFailed')} ${o.name}: ${o.failed}`;
      if (o.errors.length)
        return `${o.name}: ${coreMessage(o.errors[0])}${o.errors.length > 1 ? ` (+${o.errors.length - 1})` : ''}`;
      return `${t('fileRead')} ${o.name}: ${plural(o.taken, 'features')}`;
    });
    this.say(lines.join('\n'), outcomes.some((o) => o.failed || o.errors.length));
    if (outcomes.some((o) => o.taken) && this.layers.getBounds().isValid())
      this.map.fitBounds(this.layers.getBounds(), { maxZoom: 14 });
  }

  addFile(file) {
    return this.addFiles([file]);
  }

  clear() {
    this.items = [];
    this.unshifted = false;
    this.layers.clearLayers();
    return this.rebuild();
  }

  // Names start..start+count of `scale` (the panel's list).
  async names(scale, start, count) {
    const drawn = await this.worker.call('page', { scale, start, count, ...this.options() });
    return drawn.error || drawn.names === '' ? [] : drawn.names.split('\n');
  }

  // Every chosen sheet of `scale`, as unpack() gives them.
  async sheetsOf(scale) {
    return unpack(await this.worker.call('page', { scale, start: 0, count: 2 ** 31, ...this.options() }));
  }

  // The counts again (as issued or single) and the panel drawn again.
  render() {
    return this.queue(async () => {
      const { counts } = await this.worker.call('counts', this.options());
      this.counts = counts || [];
      await this.show();
    });
  }

  working(on) {
    this.controls.list.setAttribute('aria-busy', on ? 'true' : 'false');
    if (on)
      this.summary.textContent = t('counting');
  }

  // Counts per scale at once, the list of the highlighted scale drawn as it
  // scrolls, and its sheets on the map where there are few enough.
  async show() {
    const generation = ++this.generation;
    this.working(false);
    this.highlight.clearLayers();
    this.drawnNote.textContent = '';
    const scales = theCore().scales();
    const chosen = this.chosenScales();
    const total = this.counts.reduce((a, b) => a + b, 0);
    if (!total) {
      this.summary.textContent = t('nothingChosen');
      this.listTitle.textContent = '';
      this.list.show(0, '');
      return;
    }
    if (!chosen.includes(this.highlighted))
      this.highlighted = chosen[chosen.length - 1];
    const blocks = chosen.map((scale, i) => {
      const title = document.createElement('button');
      title.type = 'button';
      title.className = scale === this.highlighted ? 'scale-title highlighted' : 'scale-title';
      title.dataset.scale = scale;
      title.setAttribute('aria-pressed', scale === this.highlighted ? 'true' : 'false');
      title.textContent = `${scales[scale].title}: ${plural(this.counts[i], 'sheets')}`;
      title.addEventListener('click', () => {
        this.highlighted = scale;
        this.show();
      });
      return title;
    });
    this.summary.replaceChildren(...blocks);
    const count = this.counts[chosen.indexOf(this.highlighted)];
    const title = `${scales[this.highlighted].title}: ${plural(count, 'sheets')}`;
    this.listTitle.textContent = title;
    this.list.show(count, title);
    if (count > MostHighlighted) {
      this.drawnNote.textContent = t('tooManyToDraw').replace('{count}', String(MostHighlighted));
      return;
    }
    const drawn = await this.sheetsOf(this.highlighted);
    if (generation === this.generation && !drawn.error)
      this.drawSheets(drawn);
  }

  // Each sheet is drawn on the turn of the world nearest what chose it, so
  // that the sheets of a shape across the 180th meridian lie beside it.
  drawSheets(drawn) {
    const style = { color: '#ef6c00', weight: 2, fillOpacity: 0.15, interactive: false };
    const drawnBounds = this.layers.getBounds();
    const near = drawnBounds.isValid() ? drawnBounds.getCenter().lng : this.map.getCenter().lng;
    for (let i = 0; i < drawn.names.length; ++i) {
      const ring = [];
      for (let k = 0; k < 4; ++k)
        ring.push([toDegrees(drawn.corners[8 * i + 2 * k]), toDegrees(drawn.corners[8 * i + 2 * k + 1])]);
      const turns = onTurnNear(ring[0][1], near) - ring[0][1];
      L.polygon(ring.map(([lat, lng]) => [lat, lng + turns]), style).addTo(this.highlight);
    }
  }

  async geoJson() {
    return this.worker.call('geoJson', { ...this.options(), shifted: !this.unshifted });
  }

  async csv() {
    return this.worker.call('csv', this.options());
  }

  async listFile() {
    return this.worker.call('listFile', this.options());
  }

  async downloadGeoJson() { download('sheets.geojson', 'application/geo+json', await this.geoJson()); }
  async downloadCsv() { download('sheets.csv', 'text/csv;charset=utf-8', await this.csv()); }
  async downloadList() { download('sheets.txt', 'text/plain;charset=windows-1251', await this.listFile()); }
}

// Drawing a route or an area: clicks add vertices, a double click or
// finish() ends it, cancel() (Esc) drops it; ended() is called either way.
export class Drawing {
  constructor(map, done, ended = () => {}) {
    this.map = map;
    this.done = done;
    this.ended = ended;
    this.kind = null;
    this.points = [];
    this.line = null;
    map.on('click', (event) => this.click(event));
    map.on('dblclick', (event) => { if (this.kind) { L.DomEvent.stop(event); this.finish(); } });
    document.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && this.kind) this.cancel();
    });
  }

  active() {
    return this.kind !== null;
  }

  start(kind) {
    this.stop();
    this.kind = kind;
    this.map.doubleClickZoom.disable();
    this.map.getContainer().classList.add('drawing');
  }

  click(event) {
    if (!this.kind)
      return;
    // A double click also sends two clicks: the second one's vertex is the same.
    const last = this.points[this.points.length - 1];
    if (last && last.equals(event.latlng))
      return;
    this.points.push(event.latlng);
    if (!this.line)
      this.line = (this.kind === 'area' ? L.polygon : L.polyline)(this.points,
        { color: '#6a1b9a', dashArray: '4 4', interactive: false }).addTo(this.map);
    else
      this.line.setLatLngs(this.points);
  }

  // Vertices still wanted before the drawing can end (an area needs three).
  missing() {
    return Math.max(0, (this.kind === 'area' ? 3 : 1) - this.points.length);
  }

  // Ends the drawing and hands it over; false (and drawing goes on) while
  // vertices are missing.
  finish() {
    if (!this.kind)
      return true;
    if (this.missing())
      return false;
    const { kind, points } = this;
    this.cancel();
    this.done(kind, points);
    return true;
  }

  cancel() {
    const was = this.kind !== null;
    this.stop();
    if (was)
      this.ended();
  }

  stop() {
    if (this.line)
      this.line.remove();
    this.line = null;
    this.points = [];
    this.kind = null;
    this.map.doubleClickZoom.enable();
    this.map.getContainer().classList.remove('drawing');
  }
}
