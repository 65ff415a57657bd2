-- Bad geometry in a table need not stop a statement: errors => 'coerce'
-- gives NULL (sheet_of) or no rows (sheets, grid), and sheet_error() or
-- sheets_error() tells why; a bad scale is still an error. Paris lies
-- outside every transformation PROJ has from WGS 84 to Pulkovo 1942.
SET search_path = sheetpick, public;
SELECT sheet_of('SRID=4326;POINT(2.35 48.85)'::geometry, 100000);
SELECT sheet_of('SRID=4326;POINT(2.35 48.85)'::geometry, 100000, errors => 'coerce') IS NULL AS coerced;
SELECT sheet_error('SRID=4326;POINT(2.35 48.85)'::geometry, 100000) AS why;
SELECT sheet_error('SRID=4326;POINT(37.62 55.75)'::geometry, 100000) IS NULL AS no_error;
SELECT sheet_of('SRID=4326;POINT(37.62 55.75)'::geometry, 12345, errors => 'coerce');
SELECT sheet_of('SRID=4326;POINT(37.62 55.75)'::geometry, 10000, errors => 'ignore');
CREATE TEMP TABLE places (name text, geom geometry);
INSERT INTO places VALUES
  ('Moscow', 'SRID=4326;POINT(37.62 55.75)'),
  ('Paris', 'SRID=4326;POINT(2.35 48.85)'),
  ('no SRID', 'POINT(37.62 55.75)'),
  ('Kyiv', 'SRID=4326;LINESTRING(30.4 50.4, 30.6 50.5)'),
  ('beyond the pole', 'SRID=4284;POINT(37 95)');
SELECT p.name, sheet_of(p.geom, 100000, errors => 'coerce') AS sheet FROM places p ORDER BY p.name;
SELECT p.name, s.name AS sheet FROM places p, sheets(p.geom, 200000, errors => 'coerce') AS s(name)
 ORDER BY 1, 2;
SELECT p.name, sheets_error(p.geom, ARRAY[200000]) AS why FROM places p ORDER BY p.name;
SELECT count(*) AS grid_rows FROM places p, grid(p.geom, 1000000, errors => 'coerce');
-- Or PostGIS's own transformation first, which PROJ carries out beyond the
-- areas of use too, with no word of how far off the result may be.
SELECT sheet_of(ST_Transform('SRID=4326;POINT(2.35 48.85)'::geometry, 4284), 100000) AS through_st_transform;
