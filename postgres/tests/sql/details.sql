-- Geography and text, SRIDs PostGIS knows that are no EPSG codes, curves,
-- deep collections, long and padded names, joined names, and the planner's
-- estimates.
SET search_path = sheetpick, public;
SELECT sheet_of('SRID=4326;POINT(37.62 55.75)'::geography, 10000) AS geography,
       sheet_of('SRID=4326;POINT(37.62 55.75)'::geometry, 10000) AS geometry,
       sheet_of('SRID=4326;POINT(37.62 55.75)', 10000) AS text;
SELECT array_agg(s) AS geography_line FROM sheets('SRID=4326;LINESTRING(37.1 55.1, 37.9 55.9)'::geography, 200000) AS s;

-- A row of spatial_ref_sys that is no EPSG code: a local Gauss-Kruger zone
-- (Pulkovo 1942 with its shift to WGS 84, central meridian 39E) chooses the
-- sheet that PostGIS's own transformation of the point gives.
INSERT INTO spatial_ref_sys (srid, auth_name, auth_srid, srtext, proj4text)
VALUES (910001, 'local', 1, '',
        '+proj=tmerc +lat_0=0 +lon_0=39 +k=1 +x_0=7500000 +y_0=0 +ellps=krass +towgs84=23.57,-140.95,-79.8,0,0.35,0.79,-0.22 +units=m +no_defs');
SELECT sheet_of(ST_Transform('SRID=4284;POINT(37.62 55.77)'::geometry, 910001), 10000) AS local_zone,
       sheet_of('SRID=4284;POINT(37.62 55.77)'::geometry, 10000) AS expected;
SELECT sheet_of('SRID=3857;POINT(4187000 7509000)'::geometry, 100000) AS web_mercator,
       sheet_of(ST_Transform('SRID=3857;POINT(4187000 7509000)'::geometry, 4284), 100000) AS through_postgis;
DELETE FROM spatial_ref_sys WHERE srid = 910001;
-- PostGIS's own rows of other authorities: ESRI:102027, a conic projection of Asia, and
-- 900913, whose authority PROJ does not know (its WKT is read).
SELECT sheet_of(ST_Transform('SRID=4284;POINT(37.62 55.77)'::geometry, 102027), 10000) AS esri_102027,
       sheet_of(ST_Transform('SRID=4284;POINT(37.62 55.77)'::geometry, 900913), 10000) AS srid_900913;

-- A curve is taken as PostGIS draws it (ST_CurveToLine): the same sheets.
SELECT (SELECT count(*) FROM sheets(c, 10000)) AS curve,
       (SELECT count(*) FROM sheets(ST_CurveToLine(c), 10000)) AS as_lines
  FROM (SELECT 'SRID=4284;CIRCULARSTRING(37 55, 37.5 55.5, 38 55)'::geometry AS c) AS t;

-- Collections nest as deep as PostGIS lets them.
SELECT array_agg(s) AS deep
  FROM sheets(ST_GeomFromEWKT('SRID=4284;' || repeat('GEOMETRYCOLLECTION(', 500) ||
                              'POINT(37.62 55.76)' || repeat(')', 500)), 100000) AS s;

-- The size of a request is that of what the geometry spans: a line of
-- 1 300 001 vertices zigzagging inside N-37, and 1 300 000 points in a box of
-- 0.3 by 0.2 degrees, are small requests (refused once as up to 5 200 004
-- sheets).
SELECT array_agg(s) AS dense_line
  FROM sheets((SELECT ST_SetSRID(ST_MakeLine(ST_MakePoint(36.5 + 5 * i / 1300000.0, 53 + (i % 2)) ORDER BY i), 4284)
                 FROM generate_series(0, 1300000) AS i), 1000000) AS s;
SELECT count(*) AS crowd_sheets, count(DISTINCT s) AS distinct_sheets
  FROM sheets((SELECT ST_SetSRID(ST_Collect(ST_MakePoint(37.1 + 0.3 * (i % 1000) / 1000.0, 55.1 + 0.2 * (i / 1000) / 1300.0)), 4284)
                 FROM generate_series(0, 1299999) AS i), 100000) AS s;
SELECT array_agg(s ORDER BY s) AS crowd_1m
  FROM sheets((SELECT ST_SetSRID(ST_Collect(ST_MakePoint(37.1 + 0.3 * (i % 1000) / 1000.0, 55.1 + 0.2 * (i / 1000) / 1300.0)), 4284)
                 FROM generate_series(0, 1299999) AS i), 1000000) AS s;
-- Still refused: a box of the world's sheets at 1:2 000.
SELECT count(*) FROM sheets(ST_MakeEnvelope(-170, -80, 170, 80, 4284), 2000, errors => 'raise');

-- sheetpick.max_sheets bounds one call (and its memory); only a superuser
-- (or ALTER SYSTEM, ALTER DATABASE) sets it.
SHOW sheetpick.max_sheets;
SET sheetpick.max_sheets = 1000;
SELECT count(*) FROM sheets(sheet_geom('N-37'), 10000);
SELECT count(*) AS within FROM sheets(sheet_geom('N-37'), 100000);
RESET sheetpick.max_sheets;
CREATE ROLE regress_sheetpick_limited;
SET ROLE regress_sheetpick_limited;
SET sheetpick.max_sheets = 100000000;
RESET ROLE;
DROP ROLE regress_sheetpick_limited;

-- Long answers, handed over a piece at a time, whole: N-37 holds 144
-- sheets of 1:100 000, each 64 of 1:10 000.
SELECT (SELECT count(*) FROM sheets(sheet_geom('N-37'), 10000)) AS sheets,
       (SELECT count(DISTINCT s) FROM sheets(sheet_geom('N-37'), 10000) AS s) AS distinct_sheets,
       (SELECT count(*) FROM grid(sheet_geom('N-37'), 10000)) AS grid,
       (SELECT count(*) FROM children('N-37', 10000)) AS children,
       (SELECT count(*) FROM sheets(sheet_geom('N-37'), ARRAY[1000000, 10000])) AS two_scales;

-- Names: blanks round them ignored by every function; a long one quoted short.
SELECT parent('  N-37-4 ', 1000000) AS parent, issued(' P-48 ') AS issued,
       (SELECT count(*) FROM children(' N-37-4 ', 50000)) AS children,
       (SELECT count(*) FROM neighbours(' N-37-4 ')) AS neighbours;
SELECT issued(repeat('Ж', 100000));
SELECT parent(repeat('N', 70), 1000000);
-- Joined names: the parent of a sheet issued joined, and the sheets round
-- the whole of it.
SELECT parent('P-47, 48', 1000000) AS same_scale, parent('P-47-1, 2', 1000000) AS coarser;
SELECT array_agg(s ORDER BY n) AS around_p_47_48 FROM neighbours('P-47, 48') WITH ORDINALITY AS t(s, n);

-- The planner's rows: from a constant geometry's extent and the scale.
CREATE FUNCTION estimated_rows(query text) RETURNS bigint LANGUAGE plpgsql AS $$
DECLARE
    plan json;
BEGIN
    EXECUTE 'EXPLAIN (FORMAT JSON) ' || query INTO plan;
    RETURN (plan -> 0 -> 'Plan' ->> 'Plan Rows')::bigint;
END
$$;
SELECT estimated_rows('SELECT * FROM sheetpick.sheets(ST_MakeEnvelope(30, 50, 40, 60, 4284), 100000)') AS box_100000,
       (SELECT count(*) FROM sheets(ST_MakeEnvelope(30, 50, 40, 60, 4284), 100000)) AS actual,
       estimated_rows('SELECT * FROM sheetpick.sheets(''SRID=4284;POINT(37 55)''::geometry, 10000)') AS point;
SELECT p.proname, p.procost, p.prorows, p.prosupport <> 0 AS support
  FROM pg_proc p WHERE p.pronamespace = 'sheetpick'::regnamespace
   AND pg_get_function_identity_arguments(p.oid) IN ('geom geometry, scale integer', 'name text')
 ORDER BY 1;

