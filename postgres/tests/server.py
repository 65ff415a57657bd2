"""The test server the fixture started (Server.sh; its scratch folder in
SHEETPICK_PG), asked through psql."""

import os
import pathlib
import subprocess


def psql(sql):
    """Rows of `sql` (fields apart at |) on the test server."""
    scratch = os.path.realpath(os.environ["SHEETPICK_PG"])
    port = (pathlib.Path(scratch) / "port").read_text().strip()
    done = subprocess.run(["psql", "-X", "-At", "-F", "|", "-v", "ON_ERROR_STOP=1", "-h", scratch,
                           "-p", port, "-U", "postgres", "-d", "postgres"],
                          input=sql, capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    return [line.split("|") for line in done.stdout.splitlines() if line]
