#!/usr/bin/python3
"""Benchmark of the PostgreSQL extension, run by hand (not by ./test):

    /usr/bin/python3 bench/postgres/bench_postgres.py [BUILD] [POINTS]

BUILD is a build folder with the extension and sheetpick-cli (default:
build), POINTS the number of random points (default 10 000 000). It starts a
scratch server with postgres/tests/Server.sh (stopped at the end, whatever
happens) and measures, each once, wall time:

1. Tagging POINTS random points (WGS 84, a fixed seed, inside the area where
   PROJ shifts WGS 84 to SK-42) with their 1:10 000 sheet:
   - UPDATE points SET sheet = sheetpick.sheet_of(geom, 10000), in one
     backend (PostgreSQL 15 runs no UPDATE in parallel workers);
   - the same UPDATE in two sessions at once, each on half of the rows;
   - CREATE TABLE ... AS SELECT id, sheet_of(...) with 0, 1 and 2 parallel
     workers beside the leader;
   - sheetpick-cli --from EPSG:4326 --scale 10k --format csv on the same
     points exported as text (latitude, longitude), and every point's sheet
     from the database checked against the tool's.
2. sheets() of the 240 Natural Earth countries (world_map.gpkg, its
   coordinates taken as SK-42 with ogr2ogr -a_srs, loaded with ogr2ogr) at
   1:100 000, against sheetpick-cli on the same file, sheet by sheet.

BENCH_DIR keeps the scratch folder (server, exported points, outputs).
"""
import csv
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()
POINTS = int(sys.argv[2]) if len(sys.argv) > 2 else 10_000_000
CLI = BUILD / "bin" / "sheetpick-cli"
PG_CONFIG = "/usr/lib/postgresql/15/bin/pg_config"
SERVER = ROOT / "postgres" / "tests" / "Server.sh"
WORLD = pathlib.Path("/usr/share/qgis/resources/data/world_map.gpkg")


def psql(scratch, sql, *extra):
    scratch = scratch.resolve()
    port = (scratch / "port").read_text().strip()
    done = subprocess.run(["psql", "-X", "-At", "-F", "|", "-v", "ON_ERROR_STOP=1", "-h", str(scratch),
                           "-p", port, "-U", "postgres", "-d", "postgres", *extra],
                          input=sql, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit("psql: " + done.stderr)
    return done.stdout


def timed(label, work, count=None):
    start = time.perf_counter()
    result = work()
    seconds = time.perf_counter() - start
    rate = "  %10.0f a second" % (count / seconds) if count else ""
    print("%-58s %8.2f s%s" % (label, seconds, rate), flush=True)
    return result


def tag_points(scratch, work):
    print("%d random points at 1:10 000" % POINTS)
    psql(scratch, """
        CREATE EXTENSION IF NOT EXISTS sheetpick CASCADE;
        SELECT setseed(0.20261215);
        CREATE TABLE points AS
        SELECT i AS id, ST_SetSRID(ST_MakePoint(28 + 32 * random(), 42 + 28 * random()), 4326) AS geom,
               NULL::text AS sheet
          FROM generate_series(1, %d) AS i;
        ALTER TABLE points ADD PRIMARY KEY (id);
        VACUUM ANALYZE points;
        CHECKPOINT;""" % POINTS)
    serial = "SET max_parallel_workers_per_gather = 0;"
    timed("UPDATE, one backend", lambda: psql(
        scratch, serial + "UPDATE points SET sheet = sheetpick.sheet_of(geom, 10000);"), POINTS)
    psql(scratch, "VACUUM points; CHECKPOINT;")

    def half(k):
        psql(scratch, serial + "UPDATE points SET sheet = sheetpick.sheet_of(geom, 10000) "
             "WHERE id %% 2 = %d;" % k)

    def two_sessions():
        threads = [threading.Thread(target=half, args=(k,)) for k in (0, 1)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    timed("UPDATE, two sessions at once, half the rows each", two_sessions, POINTS)
    psql(scratch, "VACUUM points; CHECKPOINT;")

    for workers in (0, 1, 2):
        settings = ("SET max_parallel_workers_per_gather = %d; SET parallel_setup_cost = 0; "
                    "SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0;" % workers)
        plan = psql(scratch, settings + "DROP TABLE IF EXISTS tagged; EXPLAIN CREATE TABLE tagged AS SELECT id, "
                    "sheetpick.sheet_of(geom, 10000) AS sheet FROM points;")
        assert ("Workers Planned: %d" % workers in plan) if workers else "Gather" not in plan, plan
        timed("CREATE TABLE AS SELECT sheet_of, %d parallel workers" % workers, lambda: psql(
            scratch, settings + "DROP TABLE IF EXISTS tagged; CREATE TABLE tagged AS SELECT id, "
            "sheetpick.sheet_of(geom, 10000) AS sheet FROM points;"), POINTS)

    text = work / "points.txt"
    psql(scratch, "\\copy (SELECT ST_Y(geom) || ' ' || ST_X(geom) FROM points ORDER BY id) TO '%s'"
         % text)
    out = work / "cli.csv"

    def run_cli():
        with open(text) as source, open(out, "w") as sink:
            subprocess.run([str(CLI), "--from", "EPSG:4326", "--scale", "10k", "--format", "csv"],
                           stdin=source, stdout=sink, check=True)
    timed("sheetpick-cli --from EPSG:4326 on the exported text", run_cli, POINTS)

    tags = work / "tags.txt"
    psql(scratch, "\\copy (SELECT sheet FROM points ORDER BY id) TO '%s'" % tags)
    # Both in point order: the tool's rows carry their line number.
    differing = on_edges = 0
    with open(out, newline="") as rows, open(tags) as names:
        answers = csv.DictReader(rows)
        pending = next(answers, None)
        for line, name in enumerate(names, start=1):
            sheets = set()
            while pending is not None and int(pending["line"]) == line:
                sheets.add(pending["name"])
                pending = next(answers, None)
            differing += name.rstrip("\n") not in sheets
            on_edges += len(sheets) > 1
    print("points whose database sheet is not among the tool's: %d (points on an edge: %d)"
          % (differing, on_edges))


def world_sheets(scratch, work):
    print("Natural Earth countries at 1:100 000")
    world = work / "world_sk42.gpkg"
    subprocess.run(["ogr2ogr", "-overwrite", "-a_srs", "EPSG:4284", "-nlt", "MULTIPOLYGON",
                    str(world), str(WORLD), "countries"], check=True)
    scratch = scratch.resolve()
    port = (scratch / "port").read_text().strip()
    subprocess.run(["ogr2ogr", "-overwrite", "-f", "PostgreSQL",
                    "PG:host=%s port=%s user=postgres dbname=postgres" % (scratch, port), str(world),
                    "countries", "-nln", "countries", "-preserve_fid", "-lco", "GEOMETRY_NAME=geom",
                    "-lco", "FID=fid"],
                   check=True)
    # One country at a time: a country the core refuses is reported and the rest go on.
    psql(scratch, """
        CREATE OR REPLACE FUNCTION country_sheets() RETURNS TABLE (country text, sheet text)
        LANGUAGE plpgsql AS $$
        DECLARE c record;
        BEGIN
            -- Named as the tool names a feature: its name, or its FID without one.
            FOR c IN SELECT COALESCE(NULLIF(countries.name, ''), countries.fid::text) AS name, geom
                       FROM countries ORDER BY fid LOOP
                BEGIN
                    RETURN QUERY SELECT c.name::text, s FROM sheetpick.sheets(c.geom, 100000) AS s;
                EXCEPTION WHEN invalid_parameter_value THEN
                    RETURN QUERY SELECT c.name::text, 'error: ' || SQLERRM;
                END;
            END LOOP;
        END $$;""")
    rows = timed("sheets() of every country", lambda: psql(
        scratch, "SELECT country, sheet FROM country_sheets();"))
    # Countries by name, as the tool identifies features.
    by_database = {}
    for line in rows.splitlines():
        country, sheet = line.split("|", 1)
        by_database.setdefault(country, set()).add(sheet)
    answers = timed("sheetpick-cli on the same file", lambda: subprocess.run(
        [str(CLI), "--scale", "100k", "--south-mark", "--format", "json",
         "--input-file", str(world)], capture_output=True, text=True).stdout)
    by_cli = {}
    for line in answers.splitlines():
        answer = json.loads(line)
        sheets = {"error"} if "error" in answer else set(answer["1:100000"])
        by_cli.setdefault(answer.get("id", ""), set()).update(sheets)
    refused = sorted(f for f, s in by_database.items() if any(n.startswith("error") for n in s))
    for f in refused:
        print("  refused by the database: %s %s; by the tool: %s"
              % (f, sorted(by_database[f])[0][:100], by_cli.get(f)))
    same = sum(by_database.get(f, set()) == s for f, s in by_cli.items() if f not in refused)
    total = sum(len(s) for f, s in by_database.items() if f not in refused)
    print("countries: %d; sheets: %d; countries with the same sheets as the tool: %d of %d"
          % (len(by_cli), total, same, len(by_cli) - len(refused)))


def main():
    if not CLI.exists():
        raise SystemExit("no sheetpick-cli in %s: build first" % CLI.parent)
    keep = os.environ.get("BENCH_DIR")
    work = pathlib.Path(keep or tempfile.mkdtemp(prefix="sheetpick-bench-"))
    work.mkdir(parents=True, exist_ok=True)
    os.chmod(work, 0o755)  # the server runs as postgres
    scratch = work / "server"
    subprocess.run([str(SERVER), "start", str(scratch), str(BUILD), PG_CONFIG], check=True)
    try:
        psql(scratch, "ALTER SYSTEM SET max_wal_size = '8GB'; SELECT pg_reload_conf();")
        tag_points(scratch, work)
        world_sheets(scratch, work)
    finally:
        subprocess.run([str(SERVER), "stop", str(scratch)])
        if not keep:
            subprocess.run(["rm", "-rf", str(work)])


main()
