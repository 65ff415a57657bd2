// The core in WebAssembly (sheetpick-core.wasm, built from library/ and
// web/src/Bindings.cpp), started once for the page, and the few conversions
// the page needs between the map's degrees and the core's arc-seconds.
// Everything about sheets is asked of the core.

let core = null;

export async function startCore() {
  // SheetPickCore is defined by js/sheetpick-core.js, loaded before the page.
  core = await globalThis.SheetPickCore();
  return core;
}

export function theCore() {
  return core;
}

export function toSeconds(degrees) {
  return degrees * core.arcSecondsPerDegree;
}

export function toDegrees(seconds) {
  return seconds / core.arcSecondsPerDegree;
}

// A key for a sheet's identity in JavaScript maps (never shown, never read
// back as a name).
export function sheetKey(sheet) {
  return `${sheet.scale}/${sheet.column}/${sheet.row}/${sheet.southern ? 's' : 'n'}`;
}

// A WGS 84 position on the map (degrees) in the sheets' datum (arc-seconds):
// shifted where a transformation holds; elsewhere taken as it is, as the
// map draws sheets there. {lat, lon, shifted}.
export function mapToSheetDatum(lat, lon) {
  const shifted = core.toSheetDatum(toSeconds(lat), toSeconds(lon));
  if (!shifted.error)
    return { lat: shifted.lat, lon: shifted.lon, shifted: true };
  return { lat: toSeconds(lat), lon: toSeconds(lon), shifted: false };
}

// Positions typed or read from a file in WGS 84: a flat array of latitude,
// longitude in degrees to the sheets' datum, refused (as sheetpick-cli
// refuses them) outside every transformation. Returns a Float64Array of
// arc-seconds or {error}.
export function wgs84ToSheetDatum(flatDegrees) {
  const seconds = Float64Array.from(flatDegrees, toSeconds);
  return core.manyToSheetDatum(seconds);
}

// The core's sheets as it hands them over (one string of names, typed
// arrays): {names: [...], sheets: [{scale, column, row, southern}...],
// counts, bounds, corners} (see Drawn in web/src/Bindings.cpp).
export function unpack(drawn) {
  if (drawn.error)
    return drawn;
  const names = drawn.names === '' ? [] : drawn.names.split('\n');
  const sheets = names.map((_, i) => ({ scale: drawn.scale, column: drawn.columns[i],
                                        row: drawn.rows[i], southern: drawn.southern[i] === 1 }));
  return { names, sheets, counts: drawn.counts, bounds: drawn.bounds, corners: drawn.corners };
}
