// Routes and areas, drawn on the map or read from dropped GPX, KML and
// GeoJSON files, and the sheets they choose: one choice of the core
// (core.Selection) for all of them, listed per scale, highlighted on the map
// and written as GeoJSON, CSV or the list file (code page 1251).
//
// Positions drawn on the map are taken to SK-42 as the map draws sheets
// (shifted where a transformation holds); positions from files are WGS 84
// and are refused outside every transformation, as sheetpick-cli refuses
// them. GPX and KML are read by togeojson.

import { mapToSheetDatum, theCore, toDegrees, unpack, wgs84ToSheetDatum } from './core.js';
import { t } from './i18n.js';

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

function csvField(text) {
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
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

export class SelectionPanel {
  // `controls`: the panel's elements (scales, issued, southMark, sphere, list);
  // `say(text, isError)` reports to the user.
  constructor(map, controls, say) {
    this.map = map;
    this.controls = controls;
    this.say = say;
    this.items = [];  // {kind, rings: arrays of arc-seconds lat, lon, lat...}
    this.layers = L.featureGroup().addTo(map);
    this.highlight = L.featureGroup().addTo(map);
    this.choice = null;
    this.highlighted = null;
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

  // A new choice of the scales asked for, with every item in it.
  rebuild() {
    if (this.choice)
      this.choice.delete();
    this.choice = new (theCore().Selection)(this.scaleMask(), false, this.controls.sphere.checked);
    for (const item of this.items)
      this.addToChoice(item);
    this.render();
  }

  addToChoice(item) {
    const rings = item.rings.map((ring) => Float64Array.from(ring));
    const result = item.kind === 'point' ? this.choice.addPoint(rings[0][0], rings[0][1])
                 : item.kind === 'route' ? this.choice.addRoute(rings[0])
                 : this.choice.addArea(rings);
    return result && result.error ? result.error : null;
  }

  // Adds an item and draws it; returns an error or null.
  add(item, latlngs) {
    const error = this.addToChoice(item);
    if (error)
      return error;
    this.items.push(item);
    const style = { color: '#6a1b9a', weight: 3, interactive: false };
    if (item.kind === 'point')
      L.circleMarker(latlngs[0][0], { ...style, radius: 5 }).addTo(this.layers);
    else if (item.kind === 'route')
      L.polyline(shortWay(latlngs[0]), style).addTo(this.layers);
    else
      L.polygon(latlngs, { ...style, fillOpacity: 0.1 }).addTo(this.layers);
    return null;
  }

  // A route or an area drawn on the map (Leaflet's latlngs, degrees).
  addDrawn(kind, latlngs) {
    const ring = [];
    for (const p of latlngs) {
      const q = mapToSheetDatum(p.lat, p.lng);
      ring.push(q.lat, q.lon);
    }
    const error = this.add({ kind, rings: [ring] }, [latlngs.map((p) => [p.lat, p.lng])]);
    if (error)
      this.say(error, true);
    this.render();
  }

  // A file's features; returns the number taken.
  addGeoJson(geojson) {
    let taken = 0;
    const errors = [];
    for (const feature of features(geojson)) {
      for (const part of parts(feature.geometry)) {
        const rings = [];
        const latlngs = [];
        for (const ring of part.rings) {
          const flat = [];
          for (const [lon, lat] of ring)
            flat.push(lat, lon);
          const shifted = wgs84ToSheetDatum(flat);
          if (shifted.error) {
            errors.push(shifted.error);
            rings.length = 0;
            break;
          }
          rings.push(Array.from(shifted));
          latlngs.push(ring.map(([lon, lat]) => [lat, lon]));
        }
        if (!rings.length)
          continue;
        const error = this.add({ kind: part.kind, rings }, latlngs);
        if (error)
          errors.push(error);
        else
          ++taken;
      }
    }
    this.render();
    return { taken, errors };
  }

  async addFile(file) {
    try {
      const geojson = readGeoJsonText(file.name, await file.text());
      const { taken, errors } = this.addGeoJson(geojson);
      if (errors.length)
        this.say(`${file.name}: ${errors[0]}${errors.length > 1 ? ` (+${errors.length - 1})` : ''}`, true);
      else
        this.say(`${t('fileRead')} ${file.name}: ${taken} ${t('features')}`);
      if (taken && this.layers.getBounds().isValid())
        this.map.fitBounds(this.layers.getBounds(), { maxZoom: 14 });
    } catch (e) {
      this.say(`${t('fileFailed')} ${file.name}: ${e.message}`, true);
    }
  }

  clear() {
    this.items = [];
    this.layers.clearLayers();
    this.rebuild();
  }

  sheetsOf(scale) {
    return unpack(this.choice.sheets(scale, this.controls.issued.checked, this.controls.southMark.checked));
  }

  // The list in the panel, and the sheets of one scale highlighted.
  render() {
    const list = this.controls.list;
    list.replaceChildren();
    this.highlight.clearLayers();
    if (this.choice.empty()) {
      list.textContent = t('nothingChosen');
      return;
    }
    const scales = theCore().scales();
    const chosen = this.chosenScales();
    if (!chosen.includes(this.highlighted))
      this.highlighted = chosen[chosen.length - 1];
    for (const scale of chosen) {
      const drawn = this.sheetsOf(scale);
      const block = document.createElement('div');
      block.className = 'scale-block';
      block.dataset.scale = scale;
      const title = document.createElement('a');
      title.href = '#';
      title.className = scale === this.highlighted ? 'scale-title highlighted' : 'scale-title';
      title.textContent = `${scales[scale].title}: ${drawn.names.length} ${t('sheetsOf')}`;
      title.addEventListener('click', (event) => {
        event.preventDefault();
        this.highlighted = scale;
        this.render();
      });
      const names = document.createElement('div');
      names.className = 'names';
      names.textContent = drawn.names.join(', ');
      block.append(title, names);
      list.append(block);
      if (scale === this.highlighted && drawn.names.length <= MostHighlighted)
        this.drawSheets(drawn);
    }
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

  // The chosen sheets as rows: {scale, name, south, west, north, east (degrees
  // as the core writes them, sheets' datum), corners (WGS 84 on the map)}.
  rows() {
    const core = theCore();
    const scales = core.scales();
    const rows = [];
    for (const scale of this.chosenScales()) {
      const drawn = this.sheetsOf(scale);
      for (let i = 0; i < drawn.names.length; ++i) {
        const b = drawn.bounds.subarray(4 * i, 4 * i + 4);
        rows.push({ scale: scales[scale], name: drawn.names[i],
                    edges: Array.from(b, (v) => core.degrees(v)),
                    corners: drawn.corners.subarray(8 * i, 8 * i + 8) });
      }
    }
    return rows;
  }

  geoJson() {
    const features = this.rows().map((row) => {
      const ring = [];
      for (let k = 0; k < 4; ++k)
        ring.push([toDegrees(row.corners[2 * k + 1]), toDegrees(row.corners[2 * k])]);
      ring.push(ring[0]);
      const [south, west, north, east] = row.edges.map(Number);
      return { type: 'Feature',
               properties: { name: row.name, scale: row.scale.key, denominator: row.scale.denominator,
                             south, west, north, east },
               geometry: { type: 'Polygon', coordinates: [ring] } };
    });
    return JSON.stringify({ type: 'FeatureCollection', features });
  }

  csv() {
    const lines = ['scale,name,south,west,north,east'];
    for (const row of this.rows())
      lines.push([row.scale.key, csvField(row.name), ...row.edges].join(','));
    return lines.join('\n') + '\n';
  }

  listFile() {
    return this.choice.listFile(true, this.controls.issued.checked, this.controls.southMark.checked);
  }

  downloadGeoJson() { download('sheets.geojson', 'application/geo+json', this.geoJson()); }
  downloadCsv() { download('sheets.csv', 'text/csv;charset=utf-8', this.csv()); }
  downloadList() { download('sheets.txt', 'text/plain;charset=windows-1251', this.listFile()); }
}

// Drawing a route or an area: clicks add vertices, a double click or
// finish() ends it, cancel() (Esc) drops it.
export class Drawing {
  constructor(map, done) {
    this.map = map;
    this.done = done;
    this.kind = null;
    this.points = [];
    this.line = null;
    map.on('click', (event) => this.click(event));
    map.on('dblclick', (event) => { if (this.kind) { L.DomEvent.stop(event); this.finish(); } });
    document.addEventListener('keydown', (event) => { if (event.key === 'Escape') this.cancel(); });
  }

  active() {
    return this.kind !== null;
  }

  start(kind) {
    this.cancel();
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

  finish() {
    const { kind, points } = this;
    this.cancel();
    if (kind && points.length >= (kind === 'area' ? 3 : 1))
      this.done(kind, points);
  }

  cancel() {
    if (this.line)
      this.line.remove();
    this.line = null;
    this.points = [];
    this.kind = null;
    this.map.doubleClickZoom.enable();
    this.map.getContainer().classList.remove('drawing');
  }
}
