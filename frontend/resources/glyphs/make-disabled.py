#!/usr/bin/env python3
"""Derives the greyed picture of each button picture: X-disabled.xpm from X.xpm.

The greyed picture is the classic embossed one: every dark pixel of the
picture turns grey, with a white pixel below and to its right wherever that
falls on the background; light pixels vanish into the background. The
background is the colour of the lower-left pixel, as on the buttons.
Run it from this folder after changing a picture.
"""
import glob
import re

for source in sorted(glob.glob('*.xpm')):
    if source.endswith('-disabled.xpm'):
        continue
    name = source[:-4]
    strings = re.findall(r'"([^"]*)"', open(source).read())
    width, height, colours, _ = map(int, strings[0].split())
    palette = {}
    for entry in strings[1:1 + colours]:
        key, _, value = entry[0], entry[1:].split()[0], entry[1:].split()[1]
        palette[key] = value
    rows = strings[1 + colours:1 + colours + height]
    background = rows[-1][0]

    def luminance(key):
        value = palette[key].lstrip('#')
        r, g, b = (int(value[i:i + 2], 16) for i in (0, 2, 4))
        return 0.299 * r + 0.587 * g + 0.114 * b

    dark = [[c != background and luminance(c) < 128 for c in row] for row in rows]
    out = []
    for y in range(height):
        line = ''
        for x in range(width):
            if dark[y][x]:
                line += 'g'
            elif x > 0 and y > 0 and dark[y - 1][x - 1]:
                line += 'w'
            else:
                line += ' '
        out.append(line)
    lines = ['/* XPM */',
             f'static const char* const {name.replace("-", "_")}_disabled_xpm[] = {{',
             f'"{width} {height} 3 1",',
             f'"  c {palette[background]}",', '"g c #808080",', '"w c #FFFFFF",']
    lines += [f'"{r}",' for r in out[:-1]] + [f'"{out[-1]}"', '};']
    open(f'{name}-disabled.xpm', 'w').write('\n'.join(lines) + '\n')
