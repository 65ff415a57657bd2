-- ALTER EXTENSION sheetpick UPDATE from the released 1.0.0 on a database
-- that uses it: a generated column, a functional index and a view stay,
-- with their data, and the functions end as a fresh install makes them.
CREATE DATABASE regress_sheetpick_update;
\c regress_sheetpick_update
CREATE EXTENSION postgis;
CREATE EXTENSION sheetpick VERSION '1.0.0';
CREATE TABLE finds (id integer PRIMARY KEY, geom geometry(Point, 4284),
                    sheet text GENERATED ALWAYS AS (sheetpick.sheet_of(geom, 10000)) STORED);
INSERT INTO finds (id, geom)
SELECT i, ST_SetSRID(ST_MakePoint(37 + (i % 50) * 0.01, 55 + (i / 50) * 0.01), 4284)
  FROM generate_series(0, 2499) AS i;
CREATE INDEX finds_sheet ON finds (sheetpick.sheet_of(geom, 25000));
CREATE VIEW find_sheets AS
SELECT f.id, s.name FROM finds f, sheetpick.sheets(ST_Buffer(f.geom, 0.001), 100000) AS s(name);
CREATE TABLE before AS SELECT id, sheet FROM finds;
CREATE TABLE before_view AS SELECT * FROM find_sheets;

ALTER EXTENSION sheetpick UPDATE;
SELECT extversion FROM pg_extension WHERE extname = 'sheetpick';
SELECT count(*) AS rows, count(*) FILTER (WHERE f.sheet IS DISTINCT FROM b.sheet) AS changed
  FROM finds f JOIN before b USING (id);
SELECT (SELECT count(*) FROM find_sheets) AS view_rows,
       (SELECT count(*) FROM (SELECT * FROM find_sheets EXCEPT SELECT * FROM before_view) d) AS differing;
-- Rows written in the same session, whose cached expressions may still be
-- 1.0.0's, are tagged as before.
INSERT INTO finds (id, geom) VALUES (-1, 'SRID=4284;POINT(37.62 55.76)');
SELECT sheet FROM finds WHERE id = -1;
\c regress_sheetpick_update
-- The index still serves, and new rows are tagged by the new functions.
INSERT INTO finds (id, geom) VALUES (-2, 'SRID=4284;POINT(37.62 55.76)');
SELECT sheet FROM finds WHERE id = -2;
SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT id FROM finds WHERE sheetpick.sheet_of(geom, 25000) = 'N-37-27-В-в';
SELECT count(*) AS by_index FROM finds WHERE sheetpick.sheet_of(geom, 25000) = 'N-37-27-В-в';
RESET enable_seqscan;
SELECT count(*) AS by_scan FROM finds WHERE sheetpick.sheet_of(geom, 25000) || '' = 'N-37-27-В-в';
-- 1.0.0's internal _sheet_of, kept for such sessions, still reads WKB as
-- 1.0.0 handed it over: either byte order, and bytes that are no geometry
-- refused with a reason.
CREATE FUNCTION pg_temp.sheet_error_of_bytes(wkb bytea) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
    RETURN sheetpick._sheet_of(wkb, 4284, 10000);
EXCEPTION WHEN invalid_parameter_value THEN
    RETURN 'error: ' || SQLERRM;
END
$$;
SELECT c.label, pg_temp.sheet_error_of_bytes(c.wkb) AS answer
  FROM (VALUES
    ('little-endian point', ST_AsBinary('POINT(37.62 55.76)'::geometry, 'NDR')),
    ('big-endian point', ST_AsBinary('POINT(37.62 55.76)'::geometry, 'XDR')),
    ('point with height, ISO', ST_AsBinary('POINT Z (37.62 55.76 150)'::geometry)),
    ('empty', ''::bytea),
    ('header only', '\x0101000000'::bytea),
    ('no byte order', '\x0201000000000000000000f03f000000000000f03f'::bytea),
    ('a billion rings announced', '\x010300000000ca9a3b'::bytea),
    ('bytes after the point', ST_AsBinary('POINT(37.62 55.76)'::geometry) || '\x00'::bytea),
    ('unknown type', '\x0163000000'::bytea)
  ) AS c(label, wkb);

-- The same functions (signatures, languages, costs, estimates, grants) as a
-- fresh install, besides 1.0.0's own three.
CREATE FUNCTION pg_temp.listing() RETURNS text LANGUAGE sql AS $$
SELECT md5(string_agg(f::text, ';' ORDER BY f::text))
  FROM (SELECT p.proname, pg_get_function_identity_arguments(p.oid) AS arguments,
               pg_get_function_result(p.oid) AS result, l.lanname, p.prosrc, p.procost, p.prorows,
               p.prosupport::regproc::text AS support, p.provolatile, p.proisstrict, p.proparallel,
               has_function_privilege('public', p.oid, 'EXECUTE') AS public_execute
          FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_language l ON l.oid = p.prolang
          JOIN pg_catalog.pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid
               AND d.deptype = 'e'
          JOIN pg_catalog.pg_extension e ON e.oid = d.refobjid AND e.extname = 'sheetpick'
         WHERE p.proname NOT IN ('_sheet_of', '_sheets', '_outline')) f
$$;
SELECT count(*) AS functions FROM pg_proc WHERE pronamespace = 'sheetpick'::regnamespace;
SELECT has_schema_privilege('public', 'sheetpick', 'USAGE') AS schema_usage;
SELECT pg_temp.listing() AS updated \gset
\c sheetpick_regress
CREATE FUNCTION pg_temp.listing() RETURNS text LANGUAGE sql AS $$
SELECT md5(string_agg(f::text, ';' ORDER BY f::text))
  FROM (SELECT p.proname, pg_get_function_identity_arguments(p.oid) AS arguments,
               pg_get_function_result(p.oid) AS result, l.lanname, p.prosrc, p.procost, p.prorows,
               p.prosupport::regproc::text AS support, p.provolatile, p.proisstrict, p.proparallel,
               has_function_privilege('public', p.oid, 'EXECUTE') AS public_execute
          FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_language l ON l.oid = p.prolang
          JOIN pg_catalog.pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid
               AND d.deptype = 'e'
          JOIN pg_catalog.pg_extension e ON e.oid = d.refobjid AND e.extname = 'sheetpick'
         WHERE p.proname NOT IN ('_sheet_of', '_sheets', '_outline')) f
$$;
SELECT pg_temp.listing() = :'updated' AS same_as_fresh;
DROP DATABASE regress_sheetpick_update;
