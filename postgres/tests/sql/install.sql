-- The extension installs over PostGIS, which CASCADE brings along, in its own
-- schema; every function can back an index and run in a parallel worker.
CREATE EXTENSION sheetpick CASCADE;
SELECT extname, extnamespace::regnamespace FROM pg_extension
 WHERE extname IN ('postgis', 'sheetpick') ORDER BY extname;
SELECT p.proname, pg_get_function_identity_arguments(p.oid) AS arguments,
       p.provolatile AS volatility, p.proisstrict AS strict, p.proparallel AS parallel
  FROM pg_proc p
 WHERE p.pronamespace = 'sheetpick'::regnamespace
 ORDER BY p.proname, arguments;
