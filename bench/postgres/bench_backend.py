#!/usr/bin/python3
"""What the extension costs inside a backend, run by hand (not by ./test):

    /usr/bin/python3 bench/postgres/bench_backend.py [BUILD] [ROWS]

BUILD is a build folder with the extension (default: build) or a folder a
package was unpacked in (to measure a release), ROWS the rows of
the per-row tables (default 2 000 000). It starts a scratch server with
postgres/tests/Server.sh (stopped at the end, whatever happens), one backend
and no parallel workers, and measures in one run, each the best of three:

1. per row: sheetpick.sheet_of(geom, 10000) over ROWS points of SRID 4284 and
   of SRID 4326, against PostGIS's ST_GeoHash(geom) and against the
   1:1 000 000 name written in plain SQL (its answers must equal
   sheet_of(geom, 1000000) row for row: they are compared);
2. the first call in a fresh backend (the library and PostGIS loaded, the
   transformation chosen), against a first ST_GeoHash and SELECT 1;
3. the cost of the set-returning and geometry functions: sheets(point)
   against sheet_of(point), sheet_geom(name) against ST_MakeEnvelope of the
   same edges, grid() against sheets() of the same area;
4. how long a cancel (pg_cancel_backend from another session) and a
   statement_timeout of 500 ms take to end a long call, and the backend's peak
   memory (VmHWM) after a call near the limit of one call.

Figures are wall time as the server reports it (EXPLAIN ANALYZE's execution
time, less the scan alone), so the client's share is left out.
"""
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()
ROWS = int(sys.argv[2]) if len(sys.argv) > 2 else 2_000_000
PG_CONFIG = "/usr/lib/postgresql/15/bin/pg_config"
SERVER = ROOT / "postgres" / "tests" / "Server.sh"


class Server:
    def __init__(self, scratch):
        self.scratch = scratch.resolve()
        self.port = (self.scratch / "port").read_text().strip()

    def args(self):
        return ["psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", str(self.scratch),
                "-p", self.port, "-U", "postgres", "-d", "postgres"]

    def run(self, sql):
        done = subprocess.run(self.args(), input=sql, capture_output=True, text=True)
        if done.returncode != 0:
            raise SystemExit("psql: " + done.stderr)
        return done.stdout

    def milliseconds(self, query, settings=""):
        """The server's execution time of `query`, best of three."""
        best = None
        for _ in range(3):
            out = self.run(settings + "EXPLAIN (ANALYZE, TIMING OFF, FORMAT JSON) " + query + ";")
            ms = float(re.search(r'"Execution Time": ([0-9.]+)', out).group(1))
            best = ms if best is None else min(best, ms)
        return best


SERIAL = "SET max_parallel_workers_per_gather = 0; SET jit = off; SET search_path = public;"


def per_row(server):
    print("1. Per row, %d rows, one backend" % ROWS)
    server.run("""
        SELECT setseed(0.5);
        CREATE TABLE p4284 AS
        SELECT ST_SetSRID(ST_MakePoint(28 + 32 * random(), 42 + 28 * random()), 4284) AS geom
          FROM generate_series(1, %d);
        CREATE TABLE p4326 AS SELECT ST_SetSRID(geom, 4326) AS geom FROM p4284;
        VACUUM ANALYZE p4284; VACUUM ANALYZE p4326;""" % ROWS)
    # The 1:1 000 000 name by hand: row letter from the equator, zone from 180 W.
    plain = ("chr(65 + floor(ST_Y(geom) / 4)::int) || '-' || (floor(ST_X(geom) / 6)::int + 31)")
    same = server.run(SERIAL + "SELECT count(*) FROM p4284 WHERE sheetpick.sheet_of(geom, 1000000) "
                      "IS DISTINCT FROM " + plain + ";").strip()
    print("   rows where sheet_of(geom, 1000000) differs from the plain SQL name: %s" % same)
    scan = server.milliseconds("SELECT count(geom) FROM p4284", SERIAL)
    rows = []
    for label, query in [
            ("scan alone", "SELECT count(geom) FROM p4284"),
            ("ST_GeoHash(geom)", "SELECT count(ST_GeoHash(geom)) FROM p4284"),
            ("plain SQL 1:1 000 000 name", "SELECT count(%s) FROM p4284" % plain),
            ("sheet_of(geom, 1000000), SRID 4284", "SELECT count(sheetpick.sheet_of(geom, 1000000)) FROM p4284"),
            ("sheet_of(geom, 10000), SRID 4284", "SELECT count(sheetpick.sheet_of(geom, 10000)) FROM p4284"),
            ("sheet_of(geom, 10000), SRID 4326", "SELECT count(sheetpick.sheet_of(geom, 10000)) FROM p4326")]:
        ms = server.milliseconds(query, SERIAL)
        rows.append((label, ms))
    geohash = rows[1][1] - scan
    for label, ms in rows:
        net = ms - scan
        print("   %-40s %9.0f ms  %6.3f us a row net  %5.2f x ST_GeoHash"
              % (label, ms, 1000 * net / ROWS, net / geohash if label != "scan alone" else 0))


def first_call(server):
    print("2. First call in a fresh backend (median of 9 backends), client round trip included")
    cases = [("SELECT 1", "SELECT 1"),
             ("ST_GeoHash", "SELECT ST_GeoHash('SRID=4326;POINT(37.62 55.75)'::geometry)"),
             ("ST_Transform from 4326 to 4284",
              "SELECT ST_AsEWKB(ST_Transform('SRID=4326;POINT(37.62 55.75)'::geometry, 4284))"),
             ("sheet_of, SRID 4284",
              "SELECT sheetpick.sheet_of('SRID=4284;POINT(37.62 55.75)'::geometry, 10000)"),
             ("sheet_of, SRID 4326",
              "SELECT sheetpick.sheet_of('SRID=4326;POINT(37.62 55.75)'::geometry, 10000)")]
    for label, query in cases:
        times = []
        for _ in range(9):
            out = server.run("\\timing on\n" + query + ";\n")
            times.append(float(re.search(r"Time: ([0-9.]+) ms", out).group(1)))
        print("   %-40s %7.1f ms" % (label, statistics.median(times)))
    library = BUILD / "postgres" / "sheetpick.so"
    if not library.exists():
        library = next(BUILD.glob("usr/lib/postgresql/*/lib/sheetpick.so"))
    def needed(path):
        out = subprocess.run(["ldd", str(path)], capture_output=True, text=True).stdout
        return {line.split()[0] for line in out.strip().splitlines()}
    ours = needed(library)
    postgis = needed(next(pathlib.Path("/usr/lib/postgresql/15/lib").glob("postgis-3.so")))
    print("   shared libraries sheetpick.so loads: %d, of which PostGIS does not: %d"
          % (len(ours), len(ours - postgis)))


def wrappers(server):
    print("3. Set-returning and geometry functions, %d rows" % ROWS)
    server.run("CREATE TABLE names AS SELECT sheetpick.sheet_of(geom, 100000) AS name FROM p4284;"
               "VACUUM ANALYZE names;")
    base = server.milliseconds("SELECT count(geom) FROM p4284", SERIAL)
    a = server.milliseconds("SELECT count(sheetpick.sheet_of(geom, 10000)) FROM p4284", SERIAL)
    b = server.milliseconds("SELECT count(s) FROM p4284, sheetpick.sheets(geom, 10000) AS s", SERIAL)
    print("   sheets(point) %.3f us a row against sheet_of(point) %.3f us"
          % (1000 * (b - base) / ROWS, 1000 * (a - base) / ROWS))
    base = server.milliseconds("SELECT count(name) FROM names", SERIAL)
    # The edges from the row, so that the planner cannot fold the call away.
    a = server.milliseconds("SELECT count(ST_MakeEnvelope(37.5, 55.66, 38, length(name), 4284)) "
                            "FROM names", SERIAL)
    b = server.milliseconds("SELECT count(sheetpick.sheet_geom(name)) FROM names", SERIAL)
    print("   sheet_geom(name) %.3f us a row against ST_MakeEnvelope %.3f us"
          % (1000 * (b - base) / ROWS, 1000 * (a - base) / ROWS))
    area = "ST_MakeEnvelope(30, 50, 45, 60, 4284)"
    n = server.run(SERIAL + "SELECT count(*) FROM sheetpick.sheets(%s, 10000);" % area).strip()
    a = server.milliseconds("SELECT count(*) FROM sheetpick.sheets(%s, 10000)" % area, SERIAL)
    b = server.milliseconds("SELECT count(geom) FROM sheetpick.grid(%s, 10000)" % area, SERIAL)
    print("   grid() of %s sheets %.0f ms against sheets() %.0f ms" % (n, b, a))


def backend_pid(server, marker):
    for _ in range(200):
        pid = server.run("SELECT pid FROM pg_stat_activity WHERE query LIKE '%%%s%%' "
                         "AND pid <> pg_backend_pid();" % marker).strip()
        if pid:
            return pid
        time.sleep(0.01)
    raise SystemExit("the long call did not start")


def cancel(server):
    print("4. Ending a long call")
    # 1:2 000 sheets of a box near the limit of one call (4 478 976 sheets),
    # and 1:100 000 sheets of a line of a million vertices.
    calls = {"area": "SELECT count(*) FROM sheetpick.sheets(ST_MakeEnvelope(30, 50, 48, 68, 4284), 2000) /*%s*/",
             "line": "SELECT count(*) FROM sheetpick.sheets((SELECT ST_SetSRID(ST_MakeLine(ST_MakePoint("
                     "36.05 + 5.9 * i / 1000000.0, 52.05 + 0.001 * (i %% 2))), 4284) "
                     "FROM generate_series(0, 999999) AS i), 100000) /*%s*/"}
    for what, call in calls.items():
        marker = "bench-%s-%d" % (what, time.time_ns())
        start = time.perf_counter()
        server.run(SERIAL + call % marker + ";")
        whole = time.perf_counter() - start
        result = {}

        def long_call():
            done = subprocess.run(server.args(), input=SERIAL + call % marker + ";",
                                  capture_output=True, text=True)
            result["end"] = time.perf_counter()
            result["err"] = done.stderr
        thread = threading.Thread(target=long_call)
        thread.start()
        pid = backend_pid(server, marker)
        time.sleep(whole / 2)
        asked = time.perf_counter()
        server.run("SELECT pg_cancel_backend(%s);" % pid)
        thread.join()
        print("   %s: whole call %.2f s; cancel took %.0f ms (%s)"
              % (what, whole, 1000 * (result["end"] - asked),
                 "canceled" if "cancel" in result["err"] else "not canceled: " + result["err"][:60]))
        start = time.perf_counter()
        done = subprocess.run(server.args(), input=SERIAL + "SET statement_timeout = 500;" +
                              call % marker + ";", capture_output=True, text=True)
        print("   %s: statement_timeout = 500 ms returned after %.0f ms"
              % (what, 1000 * (time.perf_counter() - start)))
    # Peak memory of one backend through a call near the limit.
    pid_out = {}

    def hold():
        pid_out["out"] = subprocess.run(
            server.args(), input=SERIAL + "SELECT count(*) FROM sheetpick.grid("
            "ST_MakeEnvelope(30, 50, 48, 68, 4284), 2000) /*bench-memory*/; SELECT pg_sleep(1);",
            capture_output=True, text=True).stdout
    thread = threading.Thread(target=hold)
    thread.start()
    pid = backend_pid(server, "bench-memory")
    peak = "?"
    while thread.is_alive():
        try:
            status = pathlib.Path("/proc/%s/status" % pid).read_text()
            peak = re.search(r"VmHWM:\s+(\d+) kB", status).group(1)
        except (FileNotFoundError, AttributeError):
            break
        time.sleep(0.05)
    thread.join()
    print("   grid() of %s sheets: the backend's peak resident memory %s MiB"
          % (pid_out["out"].split()[0] if pid_out.get("out") else "?",
             int(peak) // 1024 if peak != "?" else "?"))


def main():
    keep = os.environ.get("BENCH_DIR")
    work = pathlib.Path(keep or tempfile.mkdtemp(prefix="sheetpick-bench-"))
    work.mkdir(parents=True, exist_ok=True)
    os.chmod(work, 0o755)  # the server runs as postgres
    scratch = work / "server"
    subprocess.run([str(SERVER), "start", str(scratch), str(BUILD), PG_CONFIG], check=True)
    try:
        server = Server(scratch)
        server.run("CREATE EXTENSION sheetpick CASCADE;")
        version = server.run("SELECT extversion FROM pg_extension WHERE extname = 'sheetpick';")
        print("sheetpick %s from %s" % (version.strip(), BUILD))
        per_row(server)
        first_call(server)
        wrappers(server)
        cancel(server)
    finally:
        subprocess.run([str(SERVER), "stop", str(scratch)])
        if not keep:
            subprocess.run(["rm", "-rf", str(work)])


main()
