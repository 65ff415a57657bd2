// The page's words in Russian (the default) and English (?lang=en or the
// language button). Elements carry data-i18n="key" for their text and
// data-i18n-placeholder="key" for their placeholder.

const words = {
  ru: {
    other: 'English',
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
    southMark: 'отметка (Ю.П.)',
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
    shifted: 'WGS 84 → СК-42',
    notShifted: 'вне области пересчёта WGS 84 → СК-42: координаты взяты как есть',
    datumNote: 'Листы — в СК-42 (EPSG:4284). На карту WGS 84 они положены пересчётом PROJ, выбранным так же, как в sheetpick-cli: ',
  },
  en: {
    other: 'Русский',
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
    southMark: 'mark (Ю.П.)',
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
    shifted: 'WGS 84 → SK-42',
    notShifted: 'outside the WGS 84 → SK-42 transformations: coordinates taken as they are',
    datumNote: 'Sheets are in SK-42 (EPSG:4284). They are laid on the WGS 84 map by the PROJ transformation chosen as sheetpick-cli chooses it: ',
  },
};

let language = new URLSearchParams(location.search).get('lang') === 'en' ? 'en' : 'ru';

export function t(key) {
  return words[language][key] ?? words.ru[key] ?? key;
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
  const button = document.getElementById('language');
  if (button)
    button.textContent = t('other');
}

export function toggleLanguage() {
  language = language === 'ru' ? 'en' : 'ru';
  applyLanguage();
}
