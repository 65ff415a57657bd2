-- Installing into a schema that someone else prepared is refused: a
-- database owner who plants sheetpick.st_asbinary(geometry) (or anything
-- else) in a schema named sheetpick gets no function of theirs called with a
-- superuser's rights. Roles are the cluster's: made here, dropped at the end.
CREATE ROLE regress_sheetpick_owner LOGIN;
CREATE ROLE regress_sheetpick_reader LOGIN;
CREATE DATABASE regress_sheetpick_planted OWNER regress_sheetpick_owner;
\c regress_sheetpick_planted
CREATE EXTENSION postgis;
SET ROLE regress_sheetpick_owner;
CREATE SCHEMA sheetpick;
CREATE FUNCTION sheetpick.st_asbinary(geometry) RETURNS bytea LANGUAGE sql
    AS $$ SELECT 'planted'::bytea $$;
RESET ROLE;
CREATE EXTENSION sheetpick;
SELECT count(*) AS installed FROM pg_extension WHERE extname = 'sheetpick';
-- Empty but another role's: refused as well.
DROP FUNCTION sheetpick.st_asbinary(geometry);
CREATE EXTENSION sheetpick;
-- The superuser's own empty schema, closed to others, is taken.
DROP SCHEMA sheetpick;
CREATE SCHEMA sheetpick;
GRANT CREATE ON SCHEMA sheetpick TO regress_sheetpick_owner;
CREATE EXTENSION sheetpick;
REVOKE CREATE ON SCHEMA sheetpick FROM regress_sheetpick_owner;
CREATE EXTENSION sheetpick;
SELECT extversion FROM pg_extension WHERE extname = 'sheetpick';
-- What the owner of the database plants on the path later is never called:
-- the functions were bound when they were made, and PostGIS is called by OID.
SET ROLE regress_sheetpick_owner;
CREATE FUNCTION public.st_hasarc(geometry, integer) RETURNS boolean LANGUAGE sql AS $$ SELECT true $$;
CREATE FUNCTION public.sheet_of(geometry, integer) RETURNS text LANGUAGE sql AS $$ SELECT 'planted' $$;
RESET ROLE;
SET search_path = public, sheetpick;
SELECT sheetpick.sheet_of('SRID=4284;POINT(37.62 55.75)'::geometry, 10000) AS by_the_extension;
RESET search_path;

-- Every role may call every function (as with PostGIS): an ordinary role
-- in a database it does not own.
SET ROLE regress_sheetpick_reader;
SELECT sheetpick.sheet_of('SRID=4284;POINT(37.62 55.75)'::geometry, 10000) AS sheet,
       sheetpick.issued('P-48') AS issued, sheetpick.parent('N-37-4', 1000000) AS parent,
       ST_NPoints(sheetpick.sheet_geom('N-37')) AS outline_vertices;
SELECT count(*) AS sheets FROM sheetpick.sheets('SRID=4284;LINESTRING(37.1 55.1, 37.9 55.9)'::geometry, 100000);
SELECT count(*) AS grid FROM sheetpick.grid(sheetpick.sheet_geom('N-37-4'), 50000);
RESET ROLE;
SELECT count(*) AS functions_closed_to_public
  FROM pg_proc p
 WHERE p.pronamespace = 'sheetpick'::regnamespace
   AND NOT has_function_privilege('regress_sheetpick_reader', p.oid, 'EXECUTE');
SELECT has_schema_privilege('regress_sheetpick_reader', 'sheetpick', 'USAGE') AS usage,
       has_schema_privilege('regress_sheetpick_reader', 'sheetpick', 'CREATE') AS create;

\c sheetpick_regress
DROP DATABASE regress_sheetpick_planted;
DROP ROLE regress_sheetpick_owner;
DROP ROLE regress_sheetpick_reader;
