// The sheet grid over the map: the sheets of one scale over the visible area,
// as the core's box chooses them (those whose inside overlaps the view), each
// drawn from its corners as the core gives them (on the WGS 84 map) with its
// name, on one canvas above the map. The scale follows the zoom (the finest
// whose sheets are at least MinimumSheetPixels wide) or is chosen.

import { theCore, toDegrees, toSeconds, unpack } from './core.js';

const MinimumSheetPixels = 160;
const MaximumSheets = 20000;
const MinimumLabelPixels = 40;  // no name fits a narrower sheet
const SheetsPerStroke = 200;      // beyond this the grid is not drawn: zoom in
const MercatorLimit = 85.0511287798;  // Web Mercator shows no further north or south
// Degrees added round the view, so that the sheets whose corners the datum
// shift moves into the view (by a few hundred metres at most) are drawn too.
const MarginDegrees = 0.01;
const FullTurnDegrees = 360;

// The map's Web Mercator from degrees to the container's pixels, as
// Leaflet's latLngToContainerPoint gives it, without an object a point: x
// is linear in longitude, y linear in the Mercator ordinate of the latitude
// (cut at Leaflet's limit), each fixed by two points Leaflet projects.
function mercator(lat) {
  const phi = Math.max(-MercatorLimit, Math.min(MercatorLimit, lat)) * Math.PI / 180;
  return Math.log(Math.tan(Math.PI / 4 + phi / 2));
}

function screenProjection(map) {
  const a = map.latLngToContainerPoint([0, 0]);
  const b = map.latLngToContainerPoint([60, 90]);
  const perDegree = (b.x - a.x) / 90;
  const perMercator = (b.y - a.y) / mercator(60);
  return { x: (lon) => a.x + perDegree * lon, y: (lat) => a.y + perMercator * mercator(lat) };
}

export class GridLayer {
  constructor(map) {
    this.map = map;
    this.chosenScale = 'auto';
    this.southMark = true;
    this.current = null;
    this.scaleTable = theCore().scales();
    this.timing = { compute: 0, draw: 0 };
    this.canvas = document.createElement('canvas');
    this.canvas.className = 'sheet-grid';
    map.getContainer().appendChild(this.canvas);
    map.on('moveend zoomend resize viewreset', () => this.refresh());
    map.on('move', () => this.draw());
    map.on('zoomstart', () => { this.canvas.style.visibility = 'hidden'; });
    map.on('zoomend', () => { this.canvas.style.visibility = ''; });
    this.listeners = [];
  }

  onChange(listener) {
    this.listeners.push(listener);
  }

  setScale(scale) {
    this.chosenScale = scale;
    this.refresh();
  }

  setSouthMark(on) {
    this.southMark = on;
    this.refresh();
  }

  // The scale the grid shows now.
  scale() {
    if (this.chosenScale !== 'auto')
      return Number(this.chosenScale);
    const pixelsPerDegree = 256 * 2 ** this.map.getZoom() / FullTurnDegrees;
    let chosen = 0;
    for (const scale of this.scaleTable)
      if (toDegrees(scale.width) * pixelsPerDegree >= MinimumSheetPixels)
        chosen = scale.index;
    return chosen;
  }

  // The box of the view in arc-seconds, with a margin: {south, west, north,
  // east}, east west of west across the 180th meridian.
  viewBox() {
    const b = this.map.getBounds();
    const south = Math.max(b.getSouth() - MarginDegrees, -MercatorLimit);
    const north = Math.min(b.getNorth() + MarginDegrees, MercatorLimit);
    let west = b.getWest() - MarginDegrees;
    let east = b.getEast() + MarginDegrees;
    if (east - west >= FullTurnDegrees) {
      west = -FullTurnDegrees / 2;
      east = FullTurnDegrees / 2;
    } else {
      const wrap = (lon) => lon - FullTurnDegrees * Math.floor((lon + 180) / FullTurnDegrees);
      west = wrap(west);
      east = wrap(east);
      if (east === -180)
        east = 180;
    }
    return { south: toSeconds(south), west: toSeconds(west), north: toSeconds(north),
             east: toSeconds(east) };
  }

  // Asks the core for the grid of the view, then draws it.
  refresh() {
    const started = performance.now();
    const scale = this.scale();
    const box = this.viewBox();
    const rule = this.scaleTable[scale];
    const span = box.east > box.west ? box.east - box.west : box.east - box.west + toSeconds(FullTurnDegrees);
    const estimate = ((box.north - box.south) / rule.height + 2) * (span / rule.width + 2);
    if (estimate > MaximumSheets) {
      this.current = { scale, box, tooMany: true, names: [], bounds: new Float64Array(0),
                       corners: new Float64Array(0), sheets: [] };
    } else {
      const grid = unpack(theCore().grid(scale, box.south, box.west, box.north, box.east, this.southMark));
      this.current = grid.error ? { scale, box, error: grid.error, names: [], sheets: [],
                                    bounds: new Float64Array(0), corners: new Float64Array(0) }
                                : { scale, box, ...grid };
    }
    this.timing.compute = performance.now() - started;
    this.draw();
    for (const listener of this.listeners)
      listener(this.current);
  }

  draw() {
    const started = performance.now();
    const size = this.map.getSize();
    const ratio = window.devicePixelRatio || 1;
    if (this.canvas.width !== size.x * ratio || this.canvas.height !== size.y * ratio) {
      this.canvas.width = size.x * ratio;
      this.canvas.height = size.y * ratio;
      this.canvas.style.width = `${size.x}px`;
      this.canvas.style.height = `${size.y}px`;
    }
    const context = this.canvas.getContext('2d');
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.clearRect(0, 0, size.x, size.y);
    this.labels = [];
    if (!this.current)
      return;
    const { names, corners } = this.current;
    const centre = this.map.getCenter().lng;
    const screen = screenProjection(this.map);
    const points = new Float64Array(8);
    context.lineWidth = 1;
    context.strokeStyle = 'rgb(205, 45, 45)';
    context.beginPath();
    for (let i = 0; i < names.length; ++i) {
      // The copy of the sheet nearest the view's centre, across the 180th
      // meridian where the view is.
      const middle = toDegrees(corners[8 * i + 1] + corners[8 * i + 3]) / 2;
      const turn = FullTurnDegrees * Math.round((centre - middle) / FullTurnDegrees);
      for (let k = 0; k < 4; ++k) {
        points[2 * k] = screen.x(toDegrees(corners[8 * i + 2 * k + 1]) + turn);
        points[2 * k + 1] = screen.y(toDegrees(corners[8 * i + 2 * k]));
      }
      context.moveTo(points[0], points[1]);
      for (let k = 1; k < 4; ++k)
        context.lineTo(points[2 * k], points[2 * k + 1]);
      context.closePath();
      this.labels.push(points.slice());
      // A path of many crossing edges costs the rasteriser far more than the
      // same edges in a few paths (without a GPU, 1 600 sheets 20 ms against 5).
      if (i % SheetsPerStroke === SheetsPerStroke - 1) {
        context.stroke();
        context.beginPath();
      }
    }
    context.stroke();

    context.font = '600 13px sans-serif';
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.lineWidth = 3;
    context.strokeStyle = 'rgba(255, 255, 255, 0.9)';
    context.fillStyle = 'rgb(150, 0, 0)';
    this.drawnNames = [];
    for (let i = 0; i < names.length; ++i) {
      // The name in the middle of the part of the sheet in sight, so that a
      // sheet larger than the view still shows it.
      const p = this.labels[i];
      const left = Math.max(0, Math.min(p[0], p[2], p[4], p[6]));
      const right = Math.min(size.x, Math.max(p[0], p[2], p[4], p[6]));
      const top = Math.max(0, Math.min(p[1], p[3], p[5], p[7]));
      const bottom = Math.min(size.y, Math.max(p[1], p[3], p[5], p[7]));
      const width = right - left;
      const x = (left + right) / 2, y = (top + bottom) / 2;
      if (width < MinimumLabelPixels || bottom - top < 16)
        continue;
      if (context.measureText(names[i]).width + 6 > width)
        continue;
      context.strokeText(names[i], x, y);
      context.fillText(names[i], x, y);
      this.drawnNames.push(names[i]);
    }
    this.timing.draw = performance.now() - started;
  }

  // What the grid shows, for tests and the benchmark: the scale, the box
  // asked (arc-seconds), every sheet's name and edges (arc-seconds of the
  // sheets' datum) and its four corners on the screen, and the names
  // written on the map.
  state() {
    const c = this.current;
    if (!c)
      return null;
    return {
      scale: c.scale, box: c.box, tooMany: !!c.tooMany, error: c.error ?? null,
      names: [...c.names], sheets: c.sheets, bounds: Array.from(c.bounds),
      screen: this.labels.map((p) => Array.from(p)), drawnNames: [...this.drawnNames],
      timing: { ...this.timing },
    };
  }
}
