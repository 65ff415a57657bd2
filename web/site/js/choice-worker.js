// The choice of routes and areas, made off the page's thread so that no
// selection, however large (millions of sheets at 1:2 000), holds the page
// up: its own core (sheetpick-core.js) and one core.Selection. The page asks
// by message ({id, op, ...}) and gets {id, result} back; a result that failed
// is {error}. What it hands back is small: counts per scale, pages of names
// for the list drawn as it scrolls, and the downloads written here.

importScripts('sheetpick-core.js');

let core = null;
let choice = null;
const ready = SheetPickCore().then((started) => { core = started; });

// A block of sheets written at once for the downloads.
const Block = 20000;

function add(item) {
  const rings = item.rings.map((ring) => Float64Array.from(ring));
  const result = item.kind === 'point' ? choice.addPoint(rings[0][0], rings[0][1])
               : item.kind === 'route' ? choice.addRoute(rings[0])
               : choice.addArea(rings);
  return result && result.error ? result.error : null;
}

function counts(scales, issued) {
  return scales.map((scale) => choice.count(scale, issued));
}

function csvField(text) {
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

// Every chosen sheet, a block at a time: each(scale, drawn, i).
function eachSheet(scales, issued, southMark, each) {
  for (const scale of scales) {
    const total = choice.count(scale, issued);
    for (let start = 0; start < total; start += Block) {
      const drawn = choice.page(scale, issued, southMark, start, Block);
      const names = drawn.names === '' ? [] : drawn.names.split('\n');
      for (let i = 0; i < names.length; ++i)
        each(scale, drawn, names[i], i);
    }
  }
}

function edges(drawn, i) {
  return Array.from(drawn.bounds.subarray(4 * i, 4 * i + 4), (v) => core.degrees(v));
}

// `shifted`: false where a position lay outside every transformation from
// WGS 84 and was taken as it is; the file says so instead of calling those
// coordinates WGS 84.
function geoJson({ scales, issued, southMark, shifted }) {
  const table = core.scales();
  const parts = ['{"type":"FeatureCollection",'];
  if (!shifted)
    parts.push('"note":"Some positions lay outside every transformation from WGS 84 to SK-42 and were ' +
               'taken as they are: the corners of their sheets are SK-42 coordinates, not WGS 84",');
  parts.push('"features":[');
  let first = true;
  eachSheet(scales, issued, southMark, (scale, drawn, name, i) => {
    const ring = [];
    for (let k = 0; k < 4; ++k)
      ring.push([drawn.corners[8 * i + 2 * k + 1] / core.arcSecondsPerDegree,
                 drawn.corners[8 * i + 2 * k] / core.arcSecondsPerDegree]);
    ring.push(ring[0]);
    const [south, west, north, east] = edges(drawn, i).map(Number);
    const feature = { type: 'Feature',
                      properties: { name, scale: table[scale].key, denominator: table[scale].denominator,
                                    south, west, north, east },
                      geometry: { type: 'Polygon', coordinates: [ring] } };
    parts.push((first ? '' : ',') + JSON.stringify(feature));
    first = false;
  });
  parts.push(']}');
  return parts.join('');
}

function csv({ scales, issued, southMark }) {
  const table = core.scales();
  const lines = ['scale,name,south,west,north,east'];
  eachSheet(scales, issued, southMark, (scale, drawn, name, i) => {
    lines.push([table[scale].key, csvField(name), ...edges(drawn, i)].join(','));
  });
  return lines.join('\n') + '\n';
}

const handlers = {
  // A new choice of the scales asked for with every item in it: the errors
  // of the items refused (by index) and the counts per scale.
  rebuild({ mask, sphere, items, scales, issued }) {
    if (choice)
      choice.delete();
    choice = new core.Selection(mask, false, sphere);
    const errors = {};
    items.forEach((item, i) => {
      const error = add(item);
      if (error) errors[i] = error;
    });
    return { errors, counts: counts(scales, issued) };
  },
  add({ item, scales, issued }) {
    const error = add(item);
    return { error, counts: counts(scales, issued) };
  },
  counts({ scales, issued }) {
    return { counts: counts(scales, issued), empty: choice.empty() };
  },
  page({ scale, issued, southMark, start, count }) {
    return choice.page(scale, issued, southMark, start, count);
  },
  listFile({ issued, southMark }) {
    return choice.listFile(true, issued, southMark);
  },
  geoJson,
  csv,
};

onmessage = async ({ data }) => {
  await ready;
  let result;
  try {
    result = handlers[data.op](data);
  } catch (e) {
    result = { error: String(e && e.message || e) };
  }
  postMessage({ id: data.id, result });
};
