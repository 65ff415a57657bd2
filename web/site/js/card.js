// The sheet's card in the panel: its name (and the issued sheet it is part
// of), its corners in degrees and in Gauss–Krüger coordinates, the sheets
// that hold it, its neighbours and its children, each a link to its own
// card; copy buttons. Everything shown is the core's answer (describe).

import { theCore, toDegrees } from './core.js';
import { t } from './i18n.js';

function element(tag, attributes = {}, ...children) {
  const e = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes))
    e.setAttribute(key, value);
  for (const child of children)
    e.append(child);
  return e;
}

function metres(value) {
  return value.toFixed(2);
}

async function copy(text, button) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Without the clipboard API (or its permission): select and copy.
    const area = element('textarea');
    area.value = text;
    document.body.append(area);
    area.select();
    document.execCommand('copy');
    area.remove();
  }
  button.textContent = t('copied');
  setTimeout(() => { button.textContent = button.dataset.label; }, 1200);
}

function copyButton(text, label = t('copy')) {
  const button = element('button', { type: 'button', class: 'copy' }, label);
  button.dataset.copy = text;
  button.dataset.label = label;
  button.addEventListener('click', () => copy(text, button));
  return button;
}

export class SheetCard {
  // `show(sheet)` is called when a linked sheet is clicked.
  constructor(container, map, show) {
    this.container = container;
    this.map = map;
    this.show = show;
    this.outline = null;
    this.sheet = null;
  }

  link(sheet, southMark) {
    const [name] = theCore().names([sheet], southMark);
    const a = element('a', { href: '#', class: 'sheet-link' }, name);
    a.addEventListener('click', (event) => {
      event.preventDefault();
      this.show(sheet, { fly: true });
    });
    return a;
  }

  links(sheets, southMark) {
    const list = element('div', { class: 'links' });
    for (const sheet of sheets)
      list.append(this.link(sheet, southMark), ' ');
    return list;
  }

  // Shows the card of `sheet` ({scale, column, row, southern}); `extra` is
  // put above it (the sheets of a searched point).
  open(sheet, southMark, extra = null) {
    const core = theCore();
    const info = core.describe(sheet);
    if (info.error) {
      this.container.hidden = false;
      this.container.replaceChildren(element('p', { class: 'error' }, info.error));
      return null;
    }
    this.sheet = sheet;
    const name = southMark ? info.markedName : info.name;
    const parts = [];
    if (extra)
      parts.push(extra);
    parts.push(element('h2', {}, element('span', { id: 'card-name' }, name), ' ', copyButton(name)),
               element('p', { class: 'note' }, info.title));
    if (info.issuedCount > 1)
      parts.push(element('p', {}, `${t('issuedAs')}: `,
                         element('span', { id: 'card-issued' }, info.issuedName)));

    const table = element('table', { class: 'corners' });
    table.append(element('tr', {}, element('th'), element('th', {}, 'φ'), element('th', {}, 'λ'),
                         element('th', {}, 'x'), element('th', {}, 'y')));
    const lines = [];
    info.corners.forEach((corner, i) => {
      table.append(element('tr', {},
        element('th', {}, t('corner')[i]),
        element('td', { title: corner.latDegrees }, corner.latDms),
        element('td', { title: corner.lonDegrees }, corner.lonDms),
        element('td', {}, metres(corner.x)),
        element('td', {}, metres(corner.y))));
      lines.push(`${t('corner')[i]}\t${corner.latDms}\t${corner.lonDms}\t${corner.latDegrees}\t` +
                 `${corner.lonDegrees}\t${metres(corner.x)}\t${metres(corner.y)}`);
    });
    parts.push(element('h3', {}, `${t('corners')} (${t('sk42')}; ${t('gaussKruger')} ${info.zone})`),
               table, copyButton(lines.join('\n'), t('copyCorners')));

    if (info.parents.length)
      parts.push(element('h3', {}, t('parents')), this.links(info.parents, southMark));
    parts.push(element('h3', {}, t('neighbours')), this.links(core.neighbours(sheet), southMark));
    const finer = sheet.scale + 1;
    if (finer < core.scales().length)
      parts.push(element('h3', {}, `${t('children')} (${core.scales()[finer].title})`),
                 this.links(core.children(sheet, finer), southMark));

    this.container.hidden = false;
    this.container.replaceChildren(...parts);
    this.highlight(info);
    return info;
  }

  highlight(info) {
    if (this.outline)
      this.outline.remove();
    const core = theCore();
    const ring = info.corners.map((c) => {
      const p = core.toWgs84(c.lat, c.lon);
      return [toDegrees(p.lat), toDegrees(p.lon)];
    });
    // Keep the ring on one side of the 180th meridian.
    for (const p of ring)
      if (p[1] - ring[0][1] > 180) p[1] -= 360;
      else if (ring[0][1] - p[1] > 180) p[1] += 360;
    this.outline = L.polygon(ring, { color: '#1565c0', weight: 3, fill: true, fillOpacity: 0.08,
                                     interactive: false }).addTo(this.map);
  }

  // No card: after a search that found nothing.
  close() {
    this.sheet = null;
    this.container.hidden = true;
    this.container.replaceChildren();
    if (this.outline)
      this.outline.remove();
    this.outline = null;
  }

  bounds() {
    return this.outline ? this.outline.getBounds() : null;
  }
}
