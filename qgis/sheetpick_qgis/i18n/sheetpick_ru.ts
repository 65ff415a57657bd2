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
      <source>{} is not a sheet of the seven scales</source>
      <translation>{} не лист ни одного из семи масштабов</translation>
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

Input: any vector layer of points, lines or polygons, in any CRS; tick "Selected features only" to take just the selection. Each feature is transformed to the sheets' CRS with the project's datum transformations. A point on a sheet edge takes every sheet around it; a line takes every sheet it crosses, its segments drawn straight in latitude and longitude (plane) or along great circles (sphere); a polygon takes every sheet whose inside shares some area with its own, holes left out, its edges drawn straight in latitude and longitude; a sheet that only touches it along an edge or at a corner is not taken, so the outline of a sheet takes that sheet alone.

Output: a polygon layer of sheets in the sheets' CRS (SK-42, EPSG:4284, by default), edges densified, with fields name, scale and denominator, and either one row per sheet and feature with the feature's id (feature_id), or one row per sheet with the ids of all features that chose it (feature_ids, separated by commas).

Example: a GPS track from 55°45'N 37°37'E to 55°47'N 37°20'E at 1:100 000 gives N-37-4 and N-37-3.</source>
      <translation>Находит листы топографических карт выбранных масштабов, нужные объектам слоя, и строит их рамки.

Вход: любой векторный слой точек, линий или полигонов в любой системе координат; отметьте «Только выбранные объекты», чтобы взять лишь выделение. Каждый объект пересчитывается в систему координат листов с преобразованиями датумов, выбранными в проекте. Точка на рамке листа берёт все листы вокруг неё; линия берёт каждый лист, который пересекает, а её отрезки идут прямо по широте и долготе (плоскость) или по дугам большого круга (шар); полигон берёт каждый лист, внутренность которого имеет общую площадь с его внутренностью (без дыр), а его стороны идут прямо по широте и долготе; лист, который лишь касается полигона стороной или углом, не берётся, так что рамка листа даёт только этот лист.

Результат: полигональный слой листов в системе координат листов (по умолчанию СК-42, EPSG:4284) со сгущёнными рамками и полями name (номенклатура), scale (масштаб) и denominator (знаменатель масштаба), а также либо по строке на каждую пару лист — объект с номером объекта (feature_id), либо по строке на лист с номерами всех выбравших его объектов (feature_ids, через запятую).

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

Input: an extent in any CRS (it is transformed to the sheets' CRS, so its outline may grow), the scale, and the sheets' CRS. A sheet that only touches the north or east edge of the extent is left out.

Output: a polygon layer of sheets in the sheets' CRS (SK-42, EPSG:4284, by default), edges densified, with fields name, scale and denominator, row by row from the south-west.

Example: the extent 37°E..38°E, 55°20'N..56°N at 1:100 000 gives the four sheets N-37-15, N-37-16, N-37-3 and N-37-4.</source>
      <translation>Строит все листы одного масштаба, которые перекрывает охват: сборную таблицу для печати или планирования.

Вход: охват в любой системе координат (он пересчитывается в систему координат листов и может при этом вырасти), масштаб и система координат листов. Лист, который лишь касается северной или восточной границы охвата, не берётся.

Результат: полигональный слой листов в системе координат листов (по умолчанию СК-42, EPSG:4284) со сгущёнными рамками и полями name, scale и denominator, ряд за рядом от юго-западного угла.

Пример: охват 37°E..38°E, 55°20'N..56°N в масштабе 1:100 000 даёт четыре листа: N-37-15, N-37-16, N-37-3 и N-37-4.</translation>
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
      <source>The extent lies off the earth.</source>
      <translation>Охват лежит за пределами Земли.</translation>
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

Input: names typed as text, separated by blanks, commas, semicolons or new lines, or a field of a table (any layer, with or without geometry), or both. Any of the seven scales from 1:1 000 000 to 1:10 000; the Latin letters A and a may stand for А and а (a Latin B is refused: В by its look, Б as transliterated). A name that is not a sheet is reported and skipped; a name given twice gives one sheet.

Output: a polygon layer of sheets in the sheets' CRS (SK-42, EPSG:4284, by default), edges densified, with fields name (as the grid spells it), scale, denominator and input (the name as it was given); and the number of names skipped.

Example: "N-37, N-37-4-В-а-4" gives the sheet of 1:1 000 000 from 52°N 36°E to 56°N 42°E and the sheet N-37-4-В-а-4 of 1:10 000 from 55°45'N 37°33'45"E to 55°47'30"N 37°37'30"E.</source>
      <translation>Строит рамки листов карт по их номенклатуре.

Вход: номенклатура текстом через пробелы, запятые, точки с запятой или с новой строки, или поле таблицы (любого слоя, с геометрией или без), или то и другое. Любой из семи масштабов от 1:1 000 000 до 1:10 000; латинские A и a можно писать вместо русских А и а (латинская B не принимается: на вид это В, в транслитерации Б). Неверная номенклатура сообщается и пропускается; повторённая даёт один лист.

Результат: полигональный слой листов в системе координат листов (по умолчанию СК-42, EPSG:4284) со сгущёнными рамками и полями name (номенклатура в написании сетки), scale, denominator и input (номенклатура, как она была дана), а также число пропущенных.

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
  </context>
</TS>
