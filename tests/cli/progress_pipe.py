"""A progress bar on a terminal is cleared when a closed pipe ends the run.

    python3 progress_pipe.py path/to/sheetpick-cli
"""
import os
import pty
import subprocess
import sys

cli = sys.argv[1]
master, slave = pty.openpty()
run = subprocess.Popen([cli, "--scale", "2k", "--bbox", "50", "30", "54", "36"],
                       stdout=subprocess.PIPE, stderr=slave)
os.close(slave)
run.stdout.readline()
run.stdout.close()  # the reader goes: the next write meets a closed pipe
run.wait(timeout=120)
said = b""
while True:
    try:
        chunk = os.read(master, 65536)
    except OSError:
        break
    if not chunk:
        break
    said += chunk
assert b"sheets to write" in said, said[-300:]
assert b"%" in said, said[-300:]  # a bar was drawn
assert said.endswith(b"\r\x1b[K"), said[-120:]
print("cleared after", run.returncode)
