"""Scans drawn and scanned badly, their frames' corners found by
sheetpick-cli --georef --find-corners and checked against the truth: each
scan is found (every corner within 2 px), refused (a corner named as not
found) or wrong (a corner placed more than 2 px off and not refused).

    corner_run.py COUNT [FIRST_SEED] [FOLDER]   prints the figures and the
    wrong scans; exits 1 if any is wrong or fewer than 95 % are found.
"""

import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scanmaker  # noqa: E402

CLI = os.environ.get("SHEETPICK_CLI", "sheetpick-cli")
TOLERANCE = 2.0
# Sheets across latitudes and zones, at 1:100 000 and 1:50 000.
SHEETS = ["N-37-4", "N-37-5", "M-36-60", "O-38-101", "L-40-33", "P-41-7", "N-44-144",
          "K-38-25", "N-37-4-А", "M-36-60-Г", "O-38-101-Б", "N-44-144-В"]


def sheet_for(seed):
    return SHEETS[seed % len(SHEETS)]


def run(count, first_seed=0, folder=None):
    folder = folder or tempfile.mkdtemp(prefix="corners-")
    found = refused = 0
    wrong = []
    reasons = []
    worst = 0.0
    for seed in range(first_seed, first_seed + count):
        name = sheet_for(seed)
        stem = os.path.join(folder, "%04d-%s" % (seed, scanmaker.collection_file_name(name)))
        path, truth, facts = scanmaker.make_scan(name, stem, seed)
        out = subprocess.run([CLI, "--georef", path, "--find-corners", "--sheet", name],
                             capture_output=True, text=True)
        fields = out.stdout.rstrip("\n").split("\t")
        if len(fields) < 6:
            wrong.append((seed, name, "no answer: " + out.stderr.strip()))
            continue
        any_refused = False
        bad = []
        for k in range(4):
            at = fields[2 + k].split(" ")[0]
            if at == "-":
                any_refused = True
                continue
            x, y = (float(v) for v in at.split(","))
            off = math.hypot(x - truth[k][0], y - truth[k][1])
            if off > TOLERANCE:
                bad.append("%s %.1f px off" % (("NW", "NE", "SE", "SW")[k], off))
            else:
                worst = max(worst, off)
        if bad and not any_refused:
            wrong.append((seed, name, ", ".join(bad)))
        elif any_refused:
            refused += 1
            reasons.append((seed, name, fields[6] if len(fields) > 6 else "",
                            ", ".join(bad)))
        else:
            found += 1
        os.remove(path)
    return found, refused, wrong, worst, reasons


if __name__ == "__main__":
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    first = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    found, refused, wrong, worst, reasons = run(count, first,
                                                sys.argv[3] if len(sys.argv) > 3 else None)
    print("scans %d: found %d (%.1f %%), refused %d, wrong %d; largest error of a corner found %.2f px"
          % (count, found, 100.0 * found / count, refused, len(wrong), worst))
    for w in wrong:
        print("wrong: seed %d %s: %s" % w)
    for r in reasons:
        print("refused: seed %d %s: %s%s" % (r[0], r[1], r[2], " (a corner found off: %s)" % r[3] if r[3] else ""))
    sys.exit(0 if not wrong and found >= 0.95 * count else 1)
