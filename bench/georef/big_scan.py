"""A 10 000 x 8 000 px scan of J-38-63 (drawn as the tests draw scans, at
about 490 dpi), and the arguments for placing it: the frame's corners and the
same warp for gdalwarp (tie points, cutline).

    big_scan.py FOLDER   writes FOLDER/100k--j38-063.tif, FOLDER/gcps.txt
    (gdal_translate -gcp arguments) and FOLDER/corners.txt
"""

import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "geo", "scans"))
import scanmaker  # noqa: E402

WIDTH, HEIGHT = 10_000, 8_000

folder = sys.argv[1]
rng = np.random.default_rng(7)
page, corners, facts = scanmaker.draw_page("J-38-63", rng)
scale = min(WIDTH / page.shape[1], HEIGHT / page.shape[0]) * 0.98
angle = np.radians(1.3)
c, s = np.cos(angle) * scale, np.sin(angle) * scale
centre = np.array([page.shape[1] / 2, page.shape[0] / 2])
m = np.array([[c, -s, WIDTH / 2 - (c * centre[0] - s * centre[1])],
              [s, c, HEIGHT / 2 - (s * centre[0] + c * centre[1])]])
scan = cv2.warpAffine(page, m, (WIDTH, HEIGHT), flags=cv2.INTER_LINEAR, borderValue=(200, 205, 210))
truth = np.hstack([corners, np.ones((4, 1))]) @ m.T + 0.5
path = os.path.join(folder, "100k--j38-063.tif")
cv2.imwrite(path, scan)
with open(os.path.join(folder, "corners.txt"), "w") as f:
    f.write(" ".join("%.3f,%.3f" % tuple(p) for p in truth) + "\n")
