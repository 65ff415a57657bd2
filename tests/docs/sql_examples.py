"""Runs the SQL examples of the README and of docs/*.md in a test server and
compares what psql prints with what the page shows.

An example is an indented block whose first line starts with "=> ": the
query runs on until a line ends with ";", and the lines after it, up to the
end of the block, are psql's answer as it prints it (aligned, headers and
rows; the row count line is left out of the pages and out of the check).
Queries without an answer on the page (an UPDATE, a CREATE INDEX) are not
examples here: they act on a table of the reader's.

    sql_examples.py SOURCE_ROOT SERVER_FOLDER

SERVER_FOLDER is the scratch folder of postgres/tests/Server.sh (its socket
and its port file).
"""

import os
import pathlib
import re
import subprocess
import sys


def examples(text):
    """(query, expected answer) of each "=> " block."""
    found = []
    lines = text.splitlines() + [""]
    i = 0
    while i < len(lines):
        if not lines[i].startswith("    => "):
            i += 1
            continue
        query = [lines[i][7:]]
        while not query[-1].rstrip().endswith(";"):
            i += 1
            query.append(lines[i].strip())
        i += 1
        answer = []
        while i < len(lines) and lines[i].startswith("    "):
            answer.append(lines[i][4:])
            i += 1
        found.append((" ".join(query), "\n".join(answer)))
    return found


def main():
    source, server = pathlib.Path(sys.argv[1]), pathlib.Path(os.path.realpath(sys.argv[2]))
    port = (server / "port").read_text().strip()
    documents = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
    psql = ["psql", "-X", "-q", "-P", "pager=off", "-P", "footer=off", "-v", "ON_ERROR_STOP=1",
            "-h", str(server), "-p", port, "-U", "postgres", "-d", "postgres"]
    setup = subprocess.run(psql + ["-c", "CREATE EXTENSION IF NOT EXISTS sheetpick CASCADE;"],
                           capture_output=True, text=True)
    if setup.returncode != 0:
        print(setup.stderr)
        return 1
    tried = failed = 0
    for document in documents:
        for query, expected in examples(document.read_text(encoding="utf-8")):
            tried += 1
            done = subprocess.run(psql + ["-c", query], capture_output=True, text=True, timeout=120)
            got = "\n".join(line.rstrip() for line in done.stdout.rstrip("\n").splitlines())
            want = "\n".join(line.rstrip() for line in expected.splitlines())
            if done.returncode != 0 or got != want:
                failed += 1
                print(f"{document.relative_to(source)}: => {query}\n--- expected\n{want}\n"
                      f"--- got\n{got}{done.stderr}\n")
    print(f"{tried} SQL examples, {failed} failed")
    return 1 if failed or not tried else 0


if __name__ == "__main__":
    sys.exit(main())
