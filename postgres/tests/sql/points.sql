-- The sheet of a point. Expected names worked out from the grid's rules:
-- 55°45'20"N 37°37'10"E lies in N-37 (52..56N, 36..42E), in its 1:100 000
-- sheet 4 (55°40'..56°00'N, 37°30'..38°00'E), in the quarters В, а, 4 of that
-- sheet; in its 1:5 000 sheet 180 (12th row of 16 from the north, 4th column),
-- and there in the 9th 1:2 000 sheet (и). A sheet holds its south and west
-- edges, so 55°45'N 37°37'30"E belongs to the sheet east of N-37-4-В-а-4.
SET search_path = sheetpick, public;
SELECT c.label, c.scale, sheet_of(c.geom, c.scale) AS got, c.expected,
       sheet_of(c.geom, c.scale) = c.expected AS ok
  FROM (VALUES
    ('Moscow', 'SRID=4284;POINT(37.61944444444444 55.75555555555556)'::geometry, 1000000, 'N-37'),
    ('Moscow', 'SRID=4284;POINT(37.61944444444444 55.75555555555556)', 500000, 'N-37-А'),
    ('Moscow', 'SRID=4284;POINT(37.61944444444444 55.75555555555556)', 200000, 'N-37-II'),
    ('Moscow', 'SRID=4284;POINT(37.61944444444444 55.75555555555556)', 100000, 'N-37-4'),
    ('Moscow', 'SRID=4284;POINT(37.61944444444444 55.75555555555556)', 50000, 'N-37-4-В'),
    ('Moscow', 'SRID=4284;POINT(37.61944444444444 55.75555555555556)', 25000, 'N-37-4-В-а'),
    ('Moscow', 'SRID=4284;POINT(37.61944444444444 55.75555555555556)', 10000, 'N-37-4-В-а-4'),
    ('Moscow', 'SRID=4284;POINT(37.61944444444444 55.75555555555556)', 5000, 'N-37-4-(180)'),
    ('Moscow', 'SRID=4284;POINT(37.61944444444444 55.75555555555556)', 2000, 'N-37-4-(180-и)'),
    ('height and measure dropped', 'SRID=4284;POINT ZM(37.61944444444444 55.75555555555556 150 7)', 10000, 'N-37-4-В-а-4'),
    ('on a south and an east edge', 'SRID=4284;POINT(37.625 55.75)', 10000, 'N-37-4-В-б-3'),
    ('on the equator', 'SRID=4284;POINT(37.5 0)', 1000000, 'A-37'),
    ('Sydney', 'SRID=4284;POINT(151.2 -33.85)', 100000, 'I-56-75 (Ю.П.)'),
    ('its northern namesake', 'SRID=4284;POINT(151.2 33.85)', 100000, 'I-56-75'),
    ('west of Greenwich', 'SRID=4284;POINT(-0.5 51.5)', 1000000, 'M-30'),
    ('beside the 180th meridian', 'SRID=4284;POINT(-179.9 64.6)', 1000000, 'Q-1')
  ) AS c(label, geom, scale, expected);

-- NULL in, NULL out.
SELECT sheet_of(NULL, 10000) IS NULL AS null_geometry, sheet_of('SRID=4326;POINT(37 55)', NULL) IS NULL AS null_scale;

-- Bad input: a clear error naming the value, and the backend goes on.
SELECT sheet_of('POINT(37.62 55.75)', 10000);
SELECT sheet_of('SRID=4284;POINT(37 95)', 10000);
SELECT sheet_of('SRID=4326;POINT(37 95)', 10000);
SELECT sheet_of('SRID=4284;POINT(-1e300 55)', 10000);
SELECT sheet_of('SRID=4326;POINT(37 55)', 12345);
SELECT sheet_of('SRID=4326;POINT EMPTY', 10000);
SELECT sheet_of('SRID=4326;LINESTRING(37 55, 38 56)', 10000);
SELECT sheet_of('SRID=4326;MULTIPOINT(37 55, 38 56)', 10000);
SELECT sheet_of('SRID=999999;POINT(37 55)', 10000);
SELECT sheet_of('SRID=4326;POINT(37 55)', 10000) AS still_answering;

-- A functional index serves lookups by sheet, and parallel workers tag rows.
CREATE TABLE survey AS
SELECT i AS id, ST_SetSRID(ST_MakePoint(37 + (i % 97) * 0.01, 55 + (i / 97) * 0.01), 4326) AS geom
  FROM generate_series(0, 9999) AS i;
CREATE INDEX survey_sheet ON survey (sheet_of(geom, 10000));
ANALYZE survey;
SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT id FROM survey WHERE sheet_of(geom, 10000) = 'N-37-4-В-а-4';
SELECT count(*) AS by_index FROM survey WHERE sheet_of(geom, 10000) = 'N-37-4-В-а-4';
RESET enable_seqscan;
-- Parallel workers run the function (the count of workers launched is read
-- from EXPLAIN ANALYZE) and tag every row as one backend alone does.
CREATE FUNCTION workers_launched(query text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    line text;
BEGIN
    FOR line IN EXECUTE 'EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF) ' || query LOOP
        IF line ~ 'Workers Launched' THEN
            RETURN trim(line);
        END IF;
    END LOOP;
    RETURN 'no parallel workers';
END
$$;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET max_parallel_workers_per_gather = 2;
SELECT workers_launched('SELECT sheet_of(geom, 10000) AS sheet, count(*) FROM survey GROUP BY 1');
CREATE TABLE parallel_tags AS SELECT id, sheet_of(geom, 10000) AS sheet FROM survey;
SET max_parallel_workers_per_gather = 0;
ALTER TABLE survey ADD COLUMN sheet text;
UPDATE survey SET sheet = sheet_of(geom, 10000);
SELECT count(*) AS rows, count(DISTINCT s.sheet) AS sheets,
       count(*) FILTER (WHERE p.sheet IS DISTINCT FROM s.sheet) AS differing
  FROM parallel_tags p JOIN survey s USING (id);
