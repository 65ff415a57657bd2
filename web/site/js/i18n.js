// The page's words in Russian (the default) and English (?lang=en or the
// language button). Elements carry data-i18n="key" for their text and
// data-i18n-placeholder="key" for their placeholder.

const words = {
  ru: {
    other: 'English',
    panel: 'Панель',
    field: 'В поле',
    locate: 'Где я',
    record: 'Записывать трек',
    trackSheets: 'Листы трека',
    noGeolocation: 'Браузер не сообщает место',
    locating: 'Ищу место…',
    locationFailed: 'Место не определено: {why}',
    position: '{lat}, {lon} (WGS 84), точность {accuracy} м; листы всех масштабов в круге точности:',
    andMore: 'и ещё {count}',
    trackTaken: 'Трек добавлен',
    tileLimit: 'Хранить тайлы для офлайна, МБ',
    tilesKept: 'сохранено: {count}, {size} МБ',
    offlineReady: 'Страница работает и без сети',
    mapLabel: 'Карта листов',
    needVertices: 'Участку нужны ещё вершины ({count}): щёлкните по карте',
    showPanel: 'Показать панель',
    hidePanel: 'Скрыть панель',
    searchLabel: 'Лист или координаты',
    tileUrlBad: 'Адрес тайлов не принят: {why}',
    tileUrlStoredBad: 'Сохранённый адрес тайлов не принят и забыт: {why}',
    tilePlaceholder: 'неизвестная подстановка {name} (допустимы {z}, {x}, {y}, {s}, {r})',
    tileNeeds: 'нужны {z}, {x} и {y}',
    tileScheme: 'нужен адрес http:// или https://',
    tilesFailed: 'Тайлы не загружаются (нет сети?): показана подложка Natural Earth',
    loadingBase: 'Загружается подложка Natural Earth…',
    counting: 'Считаю листы…',
    tooManyToDraw: 'На карте не показаны: больше {count} листов. Выберите масштаб мельче.',
    fourNumbers: '«{text}» прочитано как отрезок из четырёх координат в градусах длиннее 5°; градусы и минуты пишутся так: {hint}',
    sheetsIn: 'Листы в СК-42',
    forms: {
      sheets: { one: 'лист', few: 'листа', many: 'листов', other: 'листа' },
      features: { one: 'объект', few: 'объекта', many: 'объектов', other: 'объекта' },
      points: { one: 'точка', few: 'точки', many: 'точек', other: 'точки' },
      tiles: { one: 'тайл', few: 'тайла', many: 'тайлов', other: 'тайла' },
    },
    searchHint: 'Лист (N-37-4-В) или координаты (55°45\'N 37°37\'E)',
    find: 'Найти',
    datum: 'Координаты в',
    sk42: 'СК-42',
    lonFirst: 'долгота первой',
    gridScale: 'Сетка',
    auto: 'по масштабу карты',
    gridTooFine: 'слишком много листов: приблизьте карту',
    selection: 'Маршруты и участки',
    drawRoute: 'Маршрут',
    drawArea: 'Участок',
    finish: 'Готово',
    clear: 'Очистить',
    dropHint: 'Перетащите сюда GPX, KML или GeoJSON, или нажмите, чтобы выбрать файл',
    issued: 'как изданы',
    southMark: 'отметка южного полушария (Ю.П.)',
    southMarkTitle: 'Листы южного полушария с пометкой (Ю.П.) после названия',
    sphere: 'по дуге большого круга',
    listFile: 'Список (1251)',
    baseMap: 'Подложка',
    tileUrl: 'Адрес тайлов',
    tiles: 'тайлы',
    countries: 'страны и регионы (Natural Earth)',
    name: 'Лист',
    issuedAs: 'Издан как',
    corners: 'Углы',
    corner: ['ЮЗ', 'СЗ', 'СВ', 'ЮВ'],
    gaussKruger: 'Гаусс–Крюгер, зона',
    neighbours: 'Соседи',
    parents: 'Входит в',
    children: 'Содержит',
    copy: 'Копировать',
    copied: 'Скопировано',
    copyCorners: 'Копировать углы',
    pointSheets: 'Листы точки',
    segmentSheets: 'Листы отрезка',
    noSheet: 'Не найдено',
    drawingHint: 'Щёлкайте по карте; двойной щелчок или «Готово» завершает, Esc отменяет',
    nothingChosen: 'Нарисуйте маршрут или участок или перетащите файл',
    sheetsOf: 'листов',
    fileRead: 'Прочитан файл',
    features: 'объектов',
    fileFailed: 'Не удалось прочитать',
    fileCrs: 'система координат файла не WGS 84 и не СК-42 (EPSG:4284)',
    shifted: 'WGS 84 → СК-42',
    notShifted: 'вне области пересчёта WGS 84 → СК-42: координаты взяты как есть',
    datumNote: 'Листы — в СК-42 (EPSG:4284). На карту WGS 84 они положены пересчётом PROJ, выбранным так же, как в sheetpick-cli: ',
  },
  en: {
    other: 'Русский',
    panel: 'Panel',
    field: 'In the field',
    locate: 'Where am I',
    record: 'Record the track',
    trackSheets: 'Sheets of the track',
    noGeolocation: 'The browser gives no position',
    locating: 'Finding the position…',
    locationFailed: 'No position: {why}',
    position: '{lat}, {lon} (WGS 84), accurate to {accuracy} m; the sheets of every scale in the accuracy circle:',
    andMore: 'and {count} more',
    trackTaken: 'Track added',
    tileLimit: 'Keep tiles for offline use, MB',
    tilesKept: 'kept: {count}, {size} MB',
    offlineReady: 'The page works without a network too',
    mapLabel: 'Map of sheets',
    needVertices: 'The area needs more vertices ({count}): click on the map',
    showPanel: 'Show the panel',
    hidePanel: 'Hide the panel',
    searchLabel: 'Sheet or coordinates',
    tileUrlBad: 'Tile URL not taken: {why}',
    tileUrlStoredBad: 'The stored tile URL was not taken and is forgotten: {why}',
    tilePlaceholder: 'unknown placeholder {name} (known: {z}, {x}, {y}, {s}, {r})',
    tileNeeds: '{z}, {x} and {y} are needed',
    tileScheme: 'an http:// or https:// address is needed',
    tilesFailed: 'Tiles do not load (offline?): the Natural Earth base map is shown',
    loadingBase: 'Loading the Natural Earth base map…',
    counting: 'Counting sheets…',
    tooManyToDraw: 'Not drawn on the map: more than {count} sheets. Choose a coarser scale.',
    fourNumbers: '"{text}" is read as a segment of four coordinates in degrees, more than 5° long; degrees and minutes are written {hint}',
    sheetsIn: 'Sheets in SK-42',
    forms: {
      sheets: { one: 'sheet', other: 'sheets' },
      features: { one: 'feature', other: 'features' },
      points: { one: 'point', other: 'points' },
      tiles: { one: 'tile', other: 'tiles' },
    },
    searchHint: 'Sheet (N-37-4-В) or coordinates (55°45\'N 37°37\'E)',
    find: 'Find',
    datum: 'Coordinates in',
    sk42: 'SK-42',
    lonFirst: 'longitude first',
    gridScale: 'Grid',
    auto: 'by the map\'s zoom',
    gridTooFine: 'too many sheets: zoom in',
    selection: 'Routes and areas',
    drawRoute: 'Route',
    drawArea: 'Area',
    finish: 'Done',
    clear: 'Clear',
    dropHint: 'Drop a GPX, KML or GeoJSON file here, or click to choose one',
    issued: 'as issued',
    southMark: 'southern mark (Ю.П.)',
    southMarkTitle: 'Sheets of the southern hemisphere written with the mark (Ю.П.) after the name',
    sphere: 'along great circles',
    listFile: 'List (1251)',
    baseMap: 'Base map',
    tileUrl: 'Tile URL',
    tiles: 'tiles',
    countries: 'countries and regions (Natural Earth)',
    name: 'Sheet',
    issuedAs: 'Issued as',
    corners: 'Corners',
    corner: ['SW', 'NW', 'NE', 'SE'],
    gaussKruger: 'Gauss–Krüger, zone',
    neighbours: 'Neighbours',
    parents: 'Inside',
    children: 'Holds',
    copy: 'Copy',
    copied: 'Copied',
    copyCorners: 'Copy corners',
    pointSheets: 'Sheets of the point',
    segmentSheets: 'Sheets of the segment',
    noSheet: 'Not found',
    drawingHint: 'Click on the map; a double click or "Done" finishes, Esc cancels',
    nothingChosen: 'Draw a route or an area, or drop a file',
    sheetsOf: 'sheets',
    fileRead: 'Read file',
    features: 'features',
    fileFailed: 'Cannot read',
    fileCrs: 'the file\'s coordinate system is neither WGS 84 nor SK-42 (EPSG:4284)',
    shifted: 'WGS 84 → SK-42',
    notShifted: 'outside the WGS 84 → SK-42 transformations: coordinates taken as they are',
    datumNote: 'Sheets are in SK-42 (EPSG:4284). They are laid on the WGS 84 map by the PROJ transformation chosen as sheetpick-cli chooses it: ',
  },
};

let language = new URLSearchParams(location.search).get('lang') === 'en' ? 'en' : 'ru';

export function t(key) {
  return words[language][key] ?? words.ru[key] ?? key;
}

// A count and its noun in the form the language gives that count
// ("1 лист", "2 листа", "5 листов"; "1 sheet", "2 sheets").
export function plural(count, noun) {
  const forms = words[language].forms[noun];
  const form = forms[new Intl.PluralRules(language).select(count)] ?? forms.other;
  return `${new Intl.NumberFormat(language).format(count)} ${form}`;
}

// `key`'s text with {name} replaced by values[name].
export function fill(key, values) {
  return t(key).replace(/\{(\w+)\}/g, (whole, name) => (name in values ? values[name] : whole));
}

// The core's messages (English, from the C++ library) in Russian: each a
// pattern of the English text and its Russian with the quoted parts kept.
// A message no pattern knows is shown as the core wrote it.
const q = '"([^"]*)"';
const CoreInRussian = [
  [new RegExp(`^cannot read ${q} in ${q}$`), 'не удалось прочитать «$1» в «$2»'],
  [new RegExp(`^both a sign and a hemisphere letter in ${q}$`), 'в «$1» и знак, и буква полушария'],
  [new RegExp(`^latitude ${q} \\((.*) degrees\\) is outside -90\\.\\.90$`), 'широта «$1» ($2°) вне -90..90'],
  [new RegExp(`^longitude ${q} \\((.*) degrees\\) is outside (.*)$`), 'долгота «$1» ($2°) вне $3'],
  [new RegExp(`^minutes of 60 or more in ${q}$`), 'в «$1» минут 60 или больше'],
  [new RegExp(`^seconds of 60 or more in ${q}$`), 'в «$1» секунд 60 или больше'],
  [/^an empty name$/, 'пустое название'],
  [new RegExp(`^the row ${q} is not a letter A to W$`), 'ряд «$1» — не буква от A до W'],
  [new RegExp(`^the zone ${q} is not a number 1 to 60$`), 'зона «$1» — не число от 1 до 60'],
  [new RegExp(`^the parenthesis in ${q} is not closed$`), 'скобка в «$1» не закрыта'],
  [new RegExp(`^nothing follows the closing parenthesis in ${q}$`), 'после закрывающей скобки в «$1» ничего нет'],
  [new RegExp(`^two southern marks in ${q}$`), 'в «$1» две отметки южного полушария'],
  [new RegExp(`^no sheet name before the southern mark in ${q}$`), 'в «$1» нет названия перед отметкой южного полушария'],
  [new RegExp(`^${q} is not a number: no coordinate$`), '«$1» — не число: координаты нет'],
  [/^WGS 84 position (\S+) (\S+) is outside the area of use of every transformation to Pulkovo 1942 \(SK-42\)$/,
   'точка WGS 84 $1 $2 вне области действия всех пересчётов в Пулково 1942 (СК-42)'],
  [/^position (\S+) (\S+) is not a position on the earth$/, '$1 $2 — не точка на Земле'],
  [/^an area's outer ring needs three vertices or more$/, 'у внешнего контура участка должно быть не меньше трёх вершин'],
  [/^a route without vertices$/, 'маршрут без вершин'],
  [/^(.*) crosses or touches itself$/, '$1: контур пересекает или касается сам себя'],
  [/^(.*) has (\d+) distinct vertices, fewer than 3$/, '$1: различных вершин $2, меньше трёх'],
  [/^(.*) encloses no area .*$/, '$1: контур не ограничивает площади'],
  [/^the request chooses (up to )?([\d ]+) sheets, more than the limit of ([\d ]+) \((\S+) alone: ([\d ]+)\): ask for scales coarser than (\S+) or cut the input into parts$/,
   (m, upTo, count, limit, scale, alone, coarser) => `запрос выбирает ${upTo ? 'до ' : ''}${count} листов, больше предела в ${limit} (из них ${scale}: ${alone}): выберите масштабы мельче ${coarser} или разделите данные на части`],
  [/^the request chooses (up to )?([\d ]+) sheets, more than the limit of ([\d ]+) \((\S+) alone: ([\d ]+)\): cut the input into parts$/,
   (m, upTo, count, limit, scale, alone) => `запрос выбирает ${upTo ? 'до ' : ''}${count} листов, больше предела в ${limit} (из них ${scale}: ${alone}): разделите данные на части`],
];

// A message of the core in the page's language.
export function coreMessage(text) {
  if (language !== 'ru' || typeof text !== 'string')
    return text;
  for (const [pattern, russian] of CoreInRussian)
    if (pattern.test(text))
      return text.replace(pattern, russian);
  return text;
}

export function currentLanguage() {
  return language;
}

export function applyLanguage(root = document) {
  document.documentElement.lang = language;
  for (const element of root.querySelectorAll('[data-i18n]'))
    element.textContent = t(element.dataset.i18n);
  for (const element of root.querySelectorAll('[data-i18n-placeholder]'))
    element.placeholder = t(element.dataset.i18nPlaceholder);
  for (const element of root.querySelectorAll('[data-i18n-title]'))
    element.title = t(element.dataset.i18nTitle);
  for (const element of root.querySelectorAll('[data-i18n-label]'))
    element.setAttribute('aria-label', t(element.dataset.i18nLabel));
  const button = document.getElementById('language');
  if (button)
    button.textContent = t('other');
}

const listeners = [];

// `listener()` is called after each switch of the language.
export function onLanguage(listener) {
  listeners.push(listener);
}

export function toggleLanguage() {
  language = language === 'ru' ? 'en' : 'ru';
  applyLanguage();
  for (const listener of listeners)
    listener(language);
}
