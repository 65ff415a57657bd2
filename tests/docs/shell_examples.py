"""Runs the shell examples of the README and of docs/*.md and compares what
they print with what the page shows.

An example is an indented block whose lines start with "$ ": each such line is
a command, the lines up to the next command or the end of the block are its
expected output: standard output, then standard error. Commands run with bash in one scratch folder per document
(so a later command may read what an earlier one wrote), with the build's
programs first on PATH and the example files of docs/examples/ beside them.

    shell_examples.py SOURCE_ROOT BUILD_ROOT
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile


def examples(text):
    """(command, expected output) for each "$ " line of the indented blocks."""
    found = []
    block = []
    for line in text.splitlines() + [""]:
        if line.startswith("    ") or (block and line == ""):
            block.append(line[4:])
            continue
        found += commands(block)
        block = []
    return found


def commands(block):
    while block and block[-1] == "":
        block.pop()
    out = []
    for line in block:
        if line.startswith("$ "):
            out.append([line[2:], []])
        elif out:
            out[-1][1].append(line)
    return [(cmd, "\n".join(lines)) for cmd, lines in out]


def main():
    source, build = sys.argv[1:3]
    documents = [os.path.join(source, "README.md")]
    docs = os.path.join(source, "docs")
    documents += sorted(os.path.join(docs, f) for f in os.listdir(docs) if f.endswith(".md"))
    env = dict(os.environ)
    env["PATH"] = os.path.join(build, "bin") + os.pathsep + env.get("PATH", "")
    env.setdefault("LC_ALL", "C.UTF-8")
    failed = tried = 0
    for document in documents:
        with open(document, encoding="utf-8") as f:
            cases = examples(f.read())
        if not cases:
            continue
        with tempfile.TemporaryDirectory() as scratch:
            for name in os.listdir(os.path.join(docs, "examples")):
                shutil.copy(os.path.join(docs, "examples", name), scratch)
            for command, expected in cases:
                tried += 1
                run = subprocess.run(["bash", "-c", command], cwd=scratch, env=env,
                                     capture_output=True, timeout=120)
                # What a terminal shows, standard output first.
                got = (run.stdout + run.stderr).decode("utf-8", "replace").rstrip("\n")
                if got != expected.rstrip("\n") or run.returncode not in (0, 1):
                    failed += 1
                    print(f"{os.path.relpath(document, source)}: $ {command}\n"
                          f"--- expected\n{expected}\n--- got (exit {run.returncode})\n{got}\n")
    print(f"{tried} examples, {failed} failed")
    return 1 if failed or not tried else 0


if __name__ == "__main__":
    sys.exit(main())
