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
