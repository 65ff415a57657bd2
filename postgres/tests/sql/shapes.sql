-- The sheets of lines, polygons and collections: the core's choice. Expected
-- sheets worked out from the grid's rules (the same cases as the table every
-- front end answers, tests/agreement/cases.json).
SET search_path = sheetpick, public;
CREATE TABLE cases (label text, geom geometry, scale integer, expected text[]);
INSERT INTO cases VALUES
  -- Cut at the equator: the southern sheets are their own, marked.
  ('segment across the equator', 'SRID=4284;LINESTRING(37.1 -0.5, 37.9 0.5)', 100000,
   '{A-37-124,A-37-135,A-37-136,A-37-123 (Ю.П.),A-37-135 (Ю.П.),A-37-136 (Ю.П.)}'),
  -- Along the meridian 37°30': both sides, from 55° to 55°30'.
  ('segment on a meridian edge', 'SRID=4284;LINESTRING(37.5 55, 37.5 55.5)', 100000,
   '{N-37-39,N-37-27,N-37-40,N-37-28,N-37-15,N-37-16}'),
  -- The short way, across the 180th meridian.
  ('segment across the 180th meridian', 'SRID=4284;LINESTRING(179.5 64.5, -179.5 64.7)', 1000000,
   '{Q-1,Q-60}'),
  ('point at the pole', 'SRID=4284;POINT(0 90)', 1000000, '{W-30,W-31}'),
  ('polygon with heights', 'SRID=4284;POLYGON Z((37.1 55.1 150, 37.2 55.1 151, 37.2 55.2 152, 37.1 55.2 153, 37.1 55.1 150))',
   100000, '{N-37-27}'),
  -- A sheet's own outline chooses that sheet alone, and its children.
  ('the outline of N-37-4', sheet_geom('N-37-4'), 100000, '{N-37-4}'),
  ('the outline of N-37-4', sheet_geom('N-37-4'), 50000, '{N-37-4-А,N-37-4-Б,N-37-4-В,N-37-4-Г}'),
  -- A hole as big as a sheet leaves that sheet out: 37..38E, 55..56N less
  -- N-37-4-В-а's four 1:10 000 sheets is its other 1:25 000 sheets.
  ('polygon with a hole of one sheet', ST_Difference(ST_MakeEnvelope(37.5, 55.75, 37.75, 55.8333333333333333, 4284),
                                                     sheet_geom('N-37-4-В-а')), 25000,
   '{N-37-4-В-б}'),
  ('a point and a line together', 'SRID=4284;GEOMETRYCOLLECTION(POINT(37.62 55.76), LINESTRING(30.1 50.1, 30.5 50.1))', 200000,
   '{M-36-XIII,N-37-II}'),
  ('two parts across the 180th meridian', 'SRID=4284;MULTIPOLYGON(((179 65, 179.5 65, 179.5 65.5, 179 65.5, 179 65)), ((-179.5 65, -179 65, -179 65.5, -179.5 65.5, -179.5 65)))',
   1000000, '{Q-1,Q-60}'),
  ('a multipoint', 'SRID=4284;MULTIPOINT((151.2 -33.85), (151.2 33.85))', 100000, '{I-56-75,I-56-75 (Ю.П.)}');

-- Compared as sets; the listing order shows in `got`.
SELECT c.label, c.scale, array_agg(s ORDER BY n) AS got,
       array_agg(s ORDER BY s) = ARRAY(SELECT unnest(c.expected) ORDER BY 1) AS ok
  FROM cases c, sheets(c.geom, c.scale) WITH ORDINALITY AS t(s, n)
 GROUP BY c.label, c.scale, c.expected
 ORDER BY c.label, c.scale DESC;

-- Several scales at once, coarsest first; each scale once.
SELECT * FROM sheets('SRID=4284;LINESTRING(37.1 -0.5, 37.9 0.5)', ARRAY[100000, 1000000, 100000]);
SELECT count(*) AS no_scale FROM sheets('SRID=4284;POINT(37 55)', '{}'::integer[]);

-- A curve is taken as the lines PostGIS would draw it with.
SELECT array_agg(s) AS arc FROM sheets('SRID=4284;CIRCULARSTRING(37 55.1, 37.5 55.4, 38 55.1)', 1000000) AS s;

-- The same geometry in another SRID chooses the same sheets: the outline of
-- N-37-4 taken to Web Mercator and back still chooses that sheet at 1:100 000
-- (nowhere near an edge, a shift of a few metres changes nothing).
SELECT array_agg(s) AS through_web_mercator
  FROM sheets(ST_Transform(ST_Buffer(sheet_geom('N-37-4'), -0.01), 3857), 100000) AS s;

-- Bad input.
SELECT * FROM sheets('SRID=4284;POLYGON((0 0, 10 10, 10 0, 0 10, 0 0))', 100000);
SELECT * FROM sheets('SRID=4284;LINESTRING(37 55, 37 95)', 100000);
SELECT * FROM sheets('SRID=4284;POINT(37 55)', ARRAY[10000, NULL]);
SELECT * FROM sheets('SRID=4284;POINT(37 55)', ARRAY[10000, 3]);
SELECT count(*) FROM sheets(ST_MakeEnvelope(-170, -80, 170, 80, 4284), 2000);
SELECT * FROM sheets('SRID=4284;TIN(((0 0 0, 0 1 0, 1 1 0, 0 0 0)))', 100000);
SELECT * FROM sheets('SRID=4284;GEOMETRYCOLLECTION EMPTY', 100000);

-- The grid: the sheets with their outlines, which together cover the area's
-- sheets exactly (PostGIS's union of the outlines is the parent's outline).
SELECT name, ST_AsText(geom) FROM grid(sheet_geom('N-37-4-В'), 25000) ORDER BY name;
SELECT count(*) AS sheets, ST_Equals(ST_Union(geom), sheet_geom('N-37-4')) AS same_as_the_parent,
       bool_and(ST_SRID(geom) = 4284) AS in_sk42
  FROM grid(sheet_geom('N-37-4'), 10000);
