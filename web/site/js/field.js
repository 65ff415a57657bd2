// In the field: where the device stands (the Geolocation API), drawn with
// its accuracy circle, and the sheets at every scale that the circle touches,
// so that near an edge both sides are named; the view follows the position
// until the map is dragged. A track can be recorded and its sheets chosen as
// a dropped route's are.

import { mapToSheetDatum, theCore, unpack } from './core.js';
import { coreMessage, fill, plural, t } from './i18n.js';

const EarthRadius = 6371008.8;  // metres, the mean radius
const CircleVertices = 36;
const NamesShown = 12;           // names listed a scale; the rest counted

// The accuracy circle as a ring of WGS 84 degrees that holds it (its edges
// touch the circle from outside).
export function circleRing(lat, lon, metres) {
  const outer = metres / Math.cos(Math.PI / CircleVertices);
  const dLat = (outer / EarthRadius) * 180 / Math.PI;
  const dLon = dLat / Math.max(Math.cos(lat * Math.PI / 180), 1e-6);
  const ring = [];
  for (let k = 0; k < CircleVertices; ++k) {
    const a = (2 * Math.PI * k) / CircleVertices;
    ring.push([Math.max(-90, Math.min(90, lat + dLat * Math.sin(a))), lon + dLon * Math.cos(a)]);
  }
  return ring;
}

// The sheets of every scale that the circle round (lat, lon) touches:
// [{scale, names}], as the map lays sheets (shifted where a transformation
// holds).
export function sheetsAround(lat, lon, metres, southMark) {
  const core = theCore();
  const choice = new core.Selection((1 << core.scales().length) - 1, false, false);
  try {
    const centre = mapToSheetDatum(lat, lon);
    choice.addPoint(centre.lat, centre.lon);
    if (metres >= 1) {
      const ring = [];
      for (const [a, b] of circleRing(lat, lon, metres)) {
        const q = mapToSheetDatum(a, b);
        ring.push(q.lat, q.lon);
      }
      choice.addArea([Float64Array.from(ring)]);
    }
    return core.scales().map((scale) => ({
      scale, names: unpack(choice.sheets(scale.index, false, southMark)).names }));
  } finally {
    choice.delete();
  }
}

export class FieldPanel {
  // `controls`: {locate, record, trackSheets, here, status}; `selection`
  // takes the track; `southMark()` says how names are written.
  constructor(map, controls, selection, southMark) {
    this.map = map;
    this.controls = controls;
    this.selection = selection;
    this.southMark = southMark;
    this.watch = null;
    this.follow = true;
    this.position = null;
    this.track = [];
    this.recording = false;
    this.marker = null;
    this.circle = null;
    this.trackLine = null;
    controls.locate.addEventListener('click', () => (this.watch === null ? this.start() : this.stop()));
    controls.record.addEventListener('click', () => this.toggleRecording());
    controls.trackSheets.addEventListener('click', () => this.chooseTrack());
    map.on('dragstart', () => { this.follow = false; });
  }

  start() {
    if (!('geolocation' in navigator)) {
      this.status(t('noGeolocation'), true);
      return;
    }
    this.follow = true;
    this.status(t('locating'));
    this.watch = navigator.geolocation.watchPosition(
      (p) => this.moved(p.coords),
      (e) => this.status(fill('locationFailed', { why: e.message || String(e.code) }), true),
      { enableHighAccuracy: true, maximumAge: 5000, timeout: 30000 });
    this.controls.locate.setAttribute('aria-pressed', 'true');
  }

  stop() {
    if (this.watch !== null)
      navigator.geolocation.clearWatch(this.watch);
    this.watch = null;
    this.controls.locate.setAttribute('aria-pressed', 'false');
    this.status('');
  }

  moved({ latitude, longitude, accuracy }) {
    this.position = { lat: latitude, lon: longitude, accuracy };
    const at = [latitude, longitude];
    if (!this.marker) {
      this.circle = L.circle(at, { radius: accuracy, color: '#1565c0', weight: 1, fillOpacity: 0.15,
                                   interactive: false }).addTo(this.map);
      this.marker = L.circleMarker(at, { radius: 6, color: '#fff', weight: 2, fillColor: '#1565c0',
                                         fillOpacity: 1, interactive: false }).addTo(this.map);
      this.map.setView(at, Math.max(this.map.getZoom(), 14));
    } else {
      this.marker.setLatLng(at);
      this.circle.setLatLng(at).setRadius(accuracy);
      if (this.follow)
        this.map.panTo(at);
    }
    if (this.recording) {
      this.track.push(at);
      this.trackLine.setLatLngs(this.track);
    }
    this.status(fill('position', { lat: latitude.toFixed(6), lon: longitude.toFixed(6),
                                   accuracy: Math.round(accuracy) }));
    this.showHere();
  }

  showHere() {
    const here = this.controls.here;
    if (!this.position) {
      here.replaceChildren();
      return;
    }
    const { lat, lon, accuracy } = this.position;
    const rows = sheetsAround(lat, lon, accuracy, this.southMark()).map(({ scale, names }) => {
      const row = document.createElement('li');
      const title = document.createElement('strong');
      title.textContent = `${scale.title}: `;
      const shown = names.slice(0, NamesShown).join('; ');
      const more = names.length > NamesShown ? ` ${fill('andMore', { count: names.length - NamesShown })}` : '';
      row.append(title, shown + more);
      row.dataset.scale = scale.index;
      row.dataset.names = names.join('\n');
      return row;
    });
    here.replaceChildren(...rows);
  }

  toggleRecording() {
    this.recording = !this.recording;
    this.controls.record.setAttribute('aria-pressed', this.recording ? 'true' : 'false');
    if (this.recording) {
      this.track = this.position ? [[this.position.lat, this.position.lon]] : [];
      if (this.trackLine) this.trackLine.remove();
      this.trackLine = L.polyline(this.track, { color: '#c2185b', weight: 3, interactive: false }).addTo(this.map);
      if (this.watch === null) this.start();
    }
    this.controls.trackSheets.disabled = this.track.length === 0;
  }

  // The recorded track's sheets, chosen as a dropped GPX track's are.
  async chooseTrack() {
    if (!this.track.length)
      return;
    const geojson = { type: 'Feature', properties: { name: 'track' },
                      geometry: this.track.length > 1
                        ? { type: 'LineString', coordinates: this.track.map(([a, b]) => [b, a]) }
                        : { type: 'Point', coordinates: [this.track[0][1], this.track[0][0]] } };
    const { taken, errors } = await this.selection.addGeoJson(geojson);
    this.status(errors.length ? coreMessage(errors[0]) : `${t('trackTaken')}: ${plural(this.track.length, 'points')}`,
                errors.length > 0);
    return taken;
  }

  status(text, isError = false) {
    this.controls.status.textContent = text;
    this.controls.status.className = isError ? 'error' : 'note';
  }
}
