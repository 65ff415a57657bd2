<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
  <context>
    <name>SheetPick</name>
    <message>
      <source>Sheets' CRS</source>
      <translation>Система координат листов</translation>
    </message>
    <message>
      <source>The Python module sheetpick is not installed: {}</source>
      <translation>Модуль Python sheetpick не установлен: {}</translation>
    </message>
    <message>
      <source>The sheets' CRS must be geographic (latitude and longitude), not {}.</source>
      <translation>Система координат листов должна быть географической (широта и долгота), а не {}.</translation>
    </message>
    <message>
      <source>it covers about {} sheets of {}, more than {}</source>
      <translation>он покрывает около {} листов масштаба {}, больше {}</translation>
    </message>
    <message>
      <source>Could not write sheet {} to the output.</source>
      <translation>Не удалось записать лист {} в результат.</translation>
    </message>
    <message>
      <source>Map sheets for features</source>
      <translation>Листы карт для объектов</translation>
    </message>
    <message>
      <source>Finds the topographic map sheets that the features of a layer need, at the chosen scales, and writes their outlines.

Input: any vector layer of points, lines or polygons, in any CRS; tick "Selected features only" to take just the selection. Each feature goes in its layer's CRS to the sheetpick module, which moves it into the sheets' CRS by PROJ with the transformation the command-line tool uses (not the project's), so that both give the same sheets. Sheets south of the equator are sheets of their own. A point on a sheet edge takes every sheet around it; a line takes every sheet it crosses, its segments drawn straight in latitude and longitude (plane) or along great circles (sphere); a polygon takes every sheet whose inside shares some area with its own, holes left out, its edges drawn straight in latitude and longitude; a sheet that only touches it along an edge or at a corner is not taken, so the outline of a sheet takes that sheet alone.

Output: a polygon layer of sheets in the sheets' CRS (SK-42, EPSG:4284, by default), edges densified, with fields name, scale, denominator and hemisphere (N or S: south of the equator the names repeat those of the north), and either one row per sheet and feature with the feature's id (feature_id), or one row per sheet with the ids of all features that chose it (feature_ids, separated by commas). With "Copy the input's attributes" each row of a sheet and a feature also carries the feature's attributes (a field whose name is taken gets the prefix input_).

Example: a GPS track from 55°45'N 37°37'E to 55°47'N 37°20'E at 1:100 000 gives N-37-4 and N-37-3.</source>
      <translation>Находит листы топографических карт выбранных масштабов, нужные объектам слоя, и строит их рамки.

Вход: любой векторный слой точек, линий или полигонов в любой системе координат; отметьте «Только выбранные объекты», чтобы взять лишь выделение. Каждый объект передаётся в модуль sheetpick в системе координат своего слоя, и модуль пересчитывает его в систему координат листов через PROJ тем же преобразованием, что и инструмент командной строки (а не преобразованием проекта), так что оба дают одни и те же листы. Листы к югу от экватора — отдельные листы. Точка на рамке листа берёт все листы вокруг неё; линия берёт каждый лист, который пересекает, а её отрезки идут прямо по широте и долготе (плоскость) или по дугам большого круга (шар); полигон берёт каждый лист, внутренность которого имеет общую площадь с его внутренностью (без дыр), а его стороны идут прямо по широте и долготе; лист, который лишь касается полигона стороной или углом, не берётся, так что рамка листа даёт только этот лист.

Результат: полигональный слой листов в системе координат листов (по умолчанию СК-42, EPSG:4284) со сгущёнными рамками и полями name (номенклатура), scale (масштаб), denominator (знаменатель масштаба) и hemisphere (N или S: к югу от экватора номенклатура повторяет северную), а также либо по строке на каждую пару лист — объект с номером объекта (feature_id), либо по строке на лист с номерами всех выбравших его объектов (feature_ids, через запятую). С «Копировать атрибуты входного слоя» каждая строка пары лист — объект несёт и атрибуты объекта (поле с уже занятым именем получает приставку input_).

Пример: трек GPS от 55°45'N 37°37'E до 55°47'N 37°20'E в масштабе 1:100 000 даёт N-37-4 и N-37-3.</translation>
    </message>
    <message>
      <source>Input layer</source>
      <translation>Входной слой</translation>
    </message>
    <message>
      <source>Scales</source>
      <translation>Масштабы</translation>
    </message>
    <message>
      <source>Lines between vertices</source>
      <translation>Линии между вершинами</translation>
    </message>
    <message>
      <source>Rows</source>
      <translation>Строки</translation>
    </message>
    <message>
      <source>Sheets</source>
      <translation>Листы</translation>
    </message>
    <message>
      <source>Choose at least one scale.</source>
      <translation>Выберите хотя бы один масштаб.</translation>
    </message>
    <message>
      <source>Plane: straight in latitude and longitude</source>
      <translation>Плоскость: прямо по широте и долготе</translation>
    </message>
    <message>
      <source>Sphere: great circles</source>
      <translation>Шар: дуги большого круга</translation>
    </message>
    <message>
      <source>One row per sheet and feature</source>
      <translation>Строка на каждую пару лист — объект</translation>
    </message>
    <message>
      <source>One row per sheet, with the list of feature ids</source>
      <translation>Строка на лист со списком номеров объектов</translation>
    </message>
    <message>
      <source>{} features skipped.</source>
      <translation>Пропущено объектов: {}.</translation>
    </message>
    <message>
      <source>Feature {} has an invalid geometry; fix it, or let Processing ignore invalid features in its settings.</source>
      <translation>У объекта {} неверная геометрия: исправьте её или разрешите обработке пропускать неверные объекты в её настройках.</translation>
    </message>
    <message>
      <source>Feature {} skipped: {}</source>
      <translation>Объект {} пропущен: {}</translation>
    </message>
    <message>
      <source>Sheet grid for an extent</source>
      <translation>Сетка листов на охват</translation>
    </message>
    <message>
      <source>Draws every map sheet of one scale that an extent overlaps: an index map for printing or for planning.

Input: an extent in any CRS (its edges are given vertices and moved into the sheets' CRS as the command-line tool moves a box, so its outline may bend), the scale, and the sheets' CRS. An extent across the 180th meridian is given in degrees as text, west edge first, the way the command-line tool's --bbox takes it: "170,-170,61,62 [EPSG:4284]" (west 170°E, east 170°W) or "170,190,61,62 [EPSG:4284]" (an east edge beyond 180°). A sheet that only touches the extent along an edge is left out.

Output: a polygon layer of sheets in the sheets' CRS (SK-42, EPSG:4284, by default), edges densified, with fields name, scale, denominator and hemisphere (N or S), in the order of the sheet lists.

Example: the extent 37°E..38°E, 55°20'N..56°N at 1:100 000 gives the four sheets N-37-15, N-37-3, N-37-16 and N-37-4; the extent 175°E..185°E, 61°N..62°N at 1:1 000 000 gives P-1 and P-60.</source>
      <translation>Строит все листы одного масштаба, которые перекрывает охват: сборную таблицу для печати или планирования.

Вход: охват в любой системе координат (его стороны получают вершины и пересчитываются в систему координат листов так же, как инструмент командной строки пересчитывает прямоугольник, поэтому его контур может изогнуться), масштаб и система координат листов. Охват через 180-й меридиан задаётся в градусах текстом, западной границей вперёд, так же, как его берёт --bbox инструмента командной строки: «170,-170,61,62 [EPSG:4284]» (запад 170° в. д., восток 170° з. д.) или «170,190,61,62 [EPSG:4284]» (восточная граница за 180°). Лист, который лишь касается границы охвата, не берётся.

Результат: полигональный слой листов в системе координат листов (по умолчанию СК-42, EPSG:4284) со сгущёнными рамками и полями name, scale, denominator и hemisphere (N или S), в порядке списков листов.

Пример: охват 37°E..38°E, 55°20'N..56°N в масштабе 1:100 000 даёт четыре листа: N-37-15, N-37-3, N-37-16 и N-37-4; охват 175°E..185°E, 61°N..62°N в масштабе 1:1 000 000 даёт P-1 и P-60.</translation>
    </message>
    <message>
      <source>Extent</source>
      <translation>Охват</translation>
    </message>
    <message>
      <source>Scale</source>
      <translation>Масштаб</translation>
    </message>
    <message>
      <source>The extent is empty.</source>
      <translation>Охват пуст.</translation>
    </message>
    <message>
      <source>The extent holds about {} sheets of {}, more than {}: choose a smaller extent or a coarser scale.</source>
      <translation>В охвате около {} листов масштаба {}, больше {}: выберите охват поменьше или масштаб помельче.</translation>
    </message>
    <message>
      <source>Sheet outline from names</source>
      <translation>Рамки листов по номенклатуре</translation>
    </message>
    <message>
      <source>Draws the outlines of map sheets given by their names.

Input: names typed as text, separated by blanks, commas, semicolons or new lines, or a field of a table (any layer, with or without geometry), or both. Any of the nine scales from 1:1 000 000 to 1:2 000; the Latin letters A and a may stand for А and а (a Latin B is refused: В by its look, Б as transliterated). A name followed by the southern mark (Ю.П.) is the sheet south of the equator; a joined name of a sheet as issued, such as "P-47, 48", its whole outline. A name that is not a sheet is reported and skipped; a name given twice gives one sheet.

Output: a polygon layer of sheets in the sheets' CRS (SK-42, EPSG:4284, by default), edges densified, with fields name (as the grid spells it), scale, denominator, hemisphere (N or S) and input (the name as it was given), and with "Copy the table's attributes" the attributes of the row of the table that named the sheet (empty for a name typed as text); and the number of names skipped.

Example: "N-37, N-37-4-В-а-4" gives the sheet of 1:1 000 000 from 52°N 36°E to 56°N 42°E and the sheet N-37-4-В-а-4 of 1:10 000 from 55°45'N 37°33'45"E to 55°47'30"N 37°37'30"E.</source>
      <translation>Строит рамки листов карт по их номенклатуре.

Вход: номенклатура текстом через пробелы, запятые, точки с запятой или с новой строки, или поле таблицы (любого слоя, с геометрией или без), или то и другое. Любой из девяти масштабов от 1:1 000 000 до 1:2 000; латинские A и a можно писать вместо русских А и а (латинская B не принимается: на вид это В, в транслитерации Б). Номенклатура с пометкой южного полушария (Ю.П.) даёт лист к югу от экватора; сдвоенная номенклатура листа, как он издаётся, например «P-47, 48», — его рамку целиком. Неверная номенклатура сообщается и пропускается; повторённая даёт один лист.

Результат: полигональный слой листов в системе координат листов (по умолчанию СК-42, EPSG:4284) со сгущёнными рамками и полями name (номенклатура в написании сетки), scale, denominator, hemisphere (N или S) и input (номенклатура, как она была дана), а с «Копировать атрибуты таблицы» — атрибуты строки таблицы, давшей лист (пустые для номенклатуры, введённой текстом); а также число пропущенных.

Пример: «N-37, N-37-4-В-а-4» даёт лист масштаба 1:1 000 000 от 52°N 36°E до 56°N 42°E и лист N-37-4-В-а-4 масштаба 1:10 000 от 55°45'N 37°33'45"E до 55°47'30"N 37°37'30"E.</translation>
    </message>
    <message>
      <source>Sheet names</source>
      <translation>Номенклатура листов</translation>
    </message>
    <message>
      <source>Table of names</source>
      <translation>Таблица с номенклатурой</translation>
    </message>
    <message>
      <source>Field of names</source>
      <translation>Поле с номенклатурой</translation>
    </message>
    <message>
      <source>Names skipped</source>
      <translation>Пропущено номенклатур</translation>
    </message>
    <message>
      <source>Give the sheet names as text or as a field of a table.</source>
      <translation>Задайте номенклатуру листов текстом или полем таблицы.</translation>
    </message>
    <message>
      <source>Choose the field that holds the names.</source>
      <translation>Выберите поле с номенклатурой.</translation>
    </message>
    <message>
      <source>{} names skipped.</source>
      <translation>Пропущено номенклатур: {}.</translation>
    </message>
    <message>
      <source>The table has no field {}.</source>
      <translation>В таблице нет поля {}.</translation>
    </message>
    <message>
      <source>{}: not a sheet name ({})</source>
      <translation>{}: это не номенклатура листа ({})</translation>
    </message>
    <message>
      <source>SheetPick</source>
      <translation>SheetPick</translation>
    </message>
    <message>
      <source>SheetPick: topographic map sheets</source>
      <translation>SheetPick: листы топографических карт</translation>
    </message>
    <message>
      <source>The extent cannot be taken to the sheets' CRS: {}</source>
      <translation>Охват нельзя пересчитать в систему координат листов: {}</translation>
    </message>
    <message>
      <source>Copy the input's attributes (one row per sheet and feature)</source>
      <translation>Копировать атрибуты входного слоя (строка на пару лист — объект)</translation>
    </message>
    <message>
      <source>The input's attributes are copied to rows of one sheet and one feature; choose those rows, or leave the attributes out.</source>
      <translation>Атрибуты входного слоя копируются в строки пар лист — объект; выберите такие строки или не копируйте атрибуты.</translation>
    </message>
    <message>
      <source>Copy the table's attributes</source>
      <translation>Копировать атрибуты таблицы</translation>
    </message>
    <message>
      <source>{}: not a sheet name</source>
      <translation>{}: это не номенклатура листа</translation>
    </message>
    <message>
      <source>Feature {} left without a sheet: {}</source>
      <translation>Объект {} оставлен без листа: {}</translation>
    </message>
    <message>
      <source>Add sheet name field</source>
      <translation>Добавить поле номенклатуры листа</translation>
    </message>
    <message>
      <source>With sheet names</source>
      <translation>С номенклатурой листов</translation>
    </message>
    <message>
      <source>Field name</source>
      <translation>Имя поля</translation>
    </message>
    <message>
      <source>Give the name of the new field.</source>
      <translation>Укажите имя нового поля.</translation>
    </message>
    <message>
      <source>The layer already has a field {}; choose another name.</source>
      <translation>В слое уже есть поле {}; выберите другое имя.</translation>
    </message>
    <message>
      <source>Adds a field with the name of the map sheet of one scale to every feature of a layer, keeping its geometry and attributes: one row per feature, as a spatial join would give but without a layer of sheets.

A point gets the one sheet that holds it (a point on an edge belongs to the sheet east of it and on the side away from the equator: north of it in the northern hemisphere, south of it in the southern; a point on the equator to the northern sheet; so every point gets exactly one); a multipoint the sheets of its points; a line or a polygon every sheet it takes, as "Map sheets for features" finds them, separated by "; ". A sheet south of the equator is named with the southern mark (Ю.П.). A feature without a geometry, or with a position outside the transformation's reach, gets an empty field (reported). The same is at hand in expressions as sheet_of($geometry, 10000).

Example: a point at 55°45'N 37°37'12"E in SK-42 at 1 : 10 000 gets N-37-4-В-а-4.</source>
      <translation>Добавляет каждому объекту слоя поле с номенклатурой листа карты одного масштаба, сохраняя геометрию и атрибуты: по строке на объект, как дало бы пространственное соединение, но без слоя листов.

Точка получает тот единственный лист, в котором лежит (точка на рамке относится к листу к востоку от неё и по сторону, дальнюю от экватора: к северу от неё в северном полушарии, к югу в южном; точка на экваторе — к северному листу; так что у каждой точки ровно один лист); мультиточка — листы своих точек; линия или полигон — все листы, которые они берут, как их находит «Листы карт для объектов», через «; ». Лист к югу от экватора пишется с пометкой (Ю.П.). Объект без геометрии или с положением вне области действия преобразования получает пустое поле (с сообщением). То же доступно в выражениях как sheet_of($geometry, 10000).

Пример: точка 55°45'N 37°37'12"E в СК-42 в масштабе 1 : 10 000 получает N-37-4-В-а-4.</translation>
    </message>
    <message>
      <source>Feature {} skipped: its geometry is invalid.</source>
      <translation>Объект {} пропущен: его геометрия неверна.</translation>
    </message>
    <message>
      <source>Feature {} skipped: the sheetpick module refused its geometry (an invalid ring, or a position outside the transformation's reach).</source>
      <translation>Объект {} пропущен: модуль sheetpick не принял его геометрию (неверное кольцо или положение вне области действия преобразования).</translation>
    </message>
    <message>
      <source>Feature {} left without a sheet: the sheetpick module refused its geometry (an invalid ring, or a position outside the transformation's reach).</source>
      <translation>Объект {} оставлен без листа: модуль sheetpick не принял его геометрию (неверное кольцо или положение вне области действия преобразования).</translation>
    </message>
    <message>
      <source>The extent cannot be taken to the sheets' CRS.</source>
      <translation>Охват нельзя пересчитать в систему координат листов.</translation>
    </message>
  </context>
</TS>
