-- From a name: the outline, the edges, the parent, the children, the
-- neighbours and the sheet as issued. Worked out from the grid's rules:
-- N-37 is 52..56N, 36..42E; its 1:100 000 sheets run 1..144 from the
-- north-west, 12 a row, so N-37-4 is 55°40'..56°00'N, 37°30'..38°00'E, with
-- O-37-136 north of it; P-47 and P-48 (60..64N, 96..108E) are issued together.
SET search_path = sheetpick, public;
SELECT ST_AsText(sheet_geom('N-37-4')) AS outline, ST_SRID(sheet_geom('N-37-4')) AS srid;
-- Edges compared to 1e-9 degree (a sheet is at least 25" high).
SELECT c.name, sheet_bounds(c.name) AS got,
       abs(ST_YMin(sheet_bounds(c.name)) - c.south) < 1e-9 AND abs(ST_XMin(sheet_bounds(c.name)) - c.west) < 1e-9 AND
       abs(ST_YMax(sheet_bounds(c.name)) - c.north) < 1e-9 AND abs(ST_XMax(sheet_bounds(c.name)) - c.east) < 1e-9 AS ok
  FROM (VALUES
    ('N-37-4', 55 + 40 / 60.0, 37.5, 56, 38),
    ('n-37-4-в-a-4', 55.75, 37 + 33.75 / 60, 55 + 47.5 / 60, 37 + 37.5 / 60),
    ('A-37 (Ю.П.)', -4, 36, 0, 42),
    ('P-47, 48', 60, 96, 64, 108),
    -- the top row reaches 92 degrees, drawn to the pole
    ('W-1', 88, -180, 90, -174),
    ('W-1 (Ю.П.)', -90, -180, -88, -174),
    ('Q-60', 64, 174, 68, 180)
  ) AS c(name, south, west, north, east);

SELECT c.name, c.scale, parent(c.name, c.scale) AS got, c.expected, parent(c.name, c.scale) = c.expected AS ok
  FROM (VALUES
    ('N-37-4-В-а-4', 100000, 'N-37-4'),
    ('N-37-4-В-а-4', 1000000, 'N-37'),
    ('N-37-4-В-а-4', 10000, 'N-37-4-В-а-4'),
    ('N-37-4-(180-и)', 5000, 'N-37-4-(180)'),
    ('N-37-4-(180-и)', 10000, 'N-37-4-В-а-4'),
    ('n-37-4-в-a-4', 50000, 'N-37-4-В'),
    ('I-56-75 (Ю.П.)', 1000000, 'I-56 (Ю.П.)')
  ) AS c(name, scale, expected);

SELECT array_agg(c ORDER BY n) AS children_of_n_37_4 FROM children('N-37-4', 50000) WITH ORDINALITY AS t(c, n);
SELECT count(*) AS at_10000, count(DISTINCT c) AS distinct_names FROM children('N-37-4', 10000) AS c;
SELECT array_agg(c ORDER BY n) AS children_of_southern FROM children('A-37-1 (Ю.П.)', 50000) WITH ORDINALITY AS t(c, n);

SELECT c.name, array_agg(s ORDER BY n) AS got, array_agg(s ORDER BY n) = c.expected AS ok
  FROM (VALUES
    ('N-37-4', '{O-37-135,O-37-136,O-37-137,N-37-3,N-37-5,N-37-15,N-37-16,N-37-17}'::text[]),
    -- across the 180th meridian
    ('Q-1', '{R-60,R-1,R-2,Q-60,Q-2,P-60,P-1,P-2}'),
    -- across the equator, into the mirrored sheets
    ('A-37', '{B-36,B-37,B-38,A-36,A-38,A-36 (Ю.П.),A-37 (Ю.П.),A-38 (Ю.П.)}'),
    -- beside the pole: none north of it
    ('W-37', '{W-36,W-38,V-36,V-37,V-38}')
  ) AS c(name, expected), neighbours(c.name) WITH ORDINALITY AS t(s, n)
 GROUP BY c.name, c.expected ORDER BY c.name;

SELECT c.name, issued(c.name) AS got, c.expected, issued(c.name) = c.expected AS ok
  FROM (VALUES
    ('P-48', 'P-47, 48'),
    ('P-47 (Ю.П.)', 'P-47, 48 (Ю.П.)'),
    ('N-37', 'N-37'),
    ('T-46', 'T-45, 46, 47, 48'),
    ('P-47, 48', 'P-47, 48')
  ) AS c(name, expected);

-- Bad names: the value is named and the backend goes on.
SELECT sheet_geom('X-99');
SELECT sheet_geom('N-37-145');
SELECT sheet_geom('');
SELECT sheet_bounds('P-47, 49');
SELECT parent('N-37', 100000);
SELECT parent('N-37-4', 7);
SELECT * FROM children('N-37-4', 1000000);
SELECT * FROM neighbours('N-37-4-Д');
SELECT issued('not a sheet');
SELECT parent('N-37-4', 1000000) AS still_answering;
