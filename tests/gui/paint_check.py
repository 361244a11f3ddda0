#!/usr/bin/env python3
"""The program's raster fonts and the terminal painter under Wine, checked by their pixels.

usage: paint_check.py fonts|screen PAINT_CHECK_EXE DIST STANDARD_TXT RECORDS ARTIFACTS

fonts:  the three font files load, each face enumerates its sizes, the system really chooses our
        face at a cell size, and the status symbols and line drawing come out as drawn glyphs.
screen: the demo host's test screen (recorded host records) painted through the painter: field
        types and extended colours in the profile's colours, reverse swapping them, underscore
        drawing a line, non-display showing nothing, the cursor on the cell the host chose.
"""
import os
import re
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import wine_session  # noqa: E402

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('FAIL:', what)


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def run(env, exe, *args):
    done = subprocess.run(['wine', exe, *args], env=env, capture_output=True, timeout=120)
    out = done.stdout.decode('utf-8', 'replace').replace('\r\n', '\n')
    if done.returncode != 0:
        raise SystemExit(f'paint_check.exe {args[0]} failed ({done.returncode}):\n{out}'
                         f'{done.stderr.decode("utf-8", "replace")}')
    return out


def check_fonts(out):
    check(re.search(r'^added 3$', out, re.M), 'all three font files added')
    for face in ('Pelko Thin Fonts', 'Pelko Thick Fonts', 'Pelko GE Fonts'):
        m = re.search(rf'^face {face} sizes(.*)$', out, re.M)
        sizes = m.group(1).split() if m else []
        check(len(sizes) >= 27 and all(s in sizes for s in ('6x12', '9x16', '16x32', '40x80')),
              f'{face}: enumerated sizes {sizes}')
        check(re.search(rf'^chosen {face} 8x16$', out, re.M), f'{face} chosen at 8x16')
    glyphs = {}
    for m in re.finditer(r'^glyph (.+?) 0x([0-9A-F]{2}) (.*)$', out, re.M):
        glyphs[(m.group(1), int(m.group(2), 16))] = m.group(3).split()
    thick = 'Pelko Thick Fonts'
    ge = 'Pelko GE Fonts'
    for code in (0x81, 0x85, 0x90):
        g = glyphs.get((thick, code), [])
        check(g and any('#' in row for row in g), f'thick symbol 0x{code:02X} drawn')
    check(glyphs.get((thick, 0x90)) != glyphs.get((thick, 0x34)), 'ready symbol is not a "4"')
    horizontal = glyphs.get((ge, 0xA2), [])
    vertical = glyphs.get((ge, 0x85), [])
    full_rows = [y for y, row in enumerate(horizontal) if row == '#' * len(row)]
    check(len(full_rows) == 1 and sum(r.count('#') for r in horizontal) == len(horizontal[0]),
          'GE 0xA2 is one full-width line')
    columns = {x for x in range(8) if vertical and all(row[x] == '#' for row in vertical)}
    check(len(columns) == 1, 'GE 0x85 is one full-height line')
    cross = glyphs.get((ge, 0xD3), [])
    if full_rows and columns and cross:
        x, y = columns.pop(), full_rows[0]
        check(cross[y] == '#' * 8 and all(row[x] == '#' for row in cross),
              'GE 0xD3 crosses on the lines of 0xA2 and 0x85')


def read_profile(path):
    palette, items = {}, []
    for line in open(path, encoding='utf-8'):
        m = re.match(r'Palette(\d+) = #([0-9a-fA-F]{6})', line)
        if m:
            v = int(m.group(2), 16)
            palette[int(m.group(1))] = (v >> 16, (v >> 8) & 255, v & 255)
        m = re.match(r'Colour(\w+) = (\d+) (\d+)', line)
        if m:
            items.append((m.group(1), int(m.group(2)), int(m.group(3))))
    brightness = re.search(r'^Brightness = (\d+)', open(path).read(), re.M)
    return palette, {name: (fg, bg) for name, fg, bg in items}, int(brightness.group(1))


def read_bmp(path):
    data = open(path, 'rb').read()
    offset, = struct.unpack_from('<I', data, 10)
    width, height, _, bits = struct.unpack_from('<iiHH', data, 18)
    assert bits == 24, bits
    stride = (width * 3 + 3) // 4 * 4
    pixels = []
    for y in range(height):
        row = data[offset + (height - 1 - y) * stride:]
        pixels.append([(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]) for x in range(width)])
    return pixels


def check_screen(out, bmp, profile_path, records_path):
    palette, items, brightness = read_profile(profile_path)
    check(brightness == 128, 'the standard profile keeps its colours (brightness 128)')
    pixels = read_bmp(bmp)
    cw, ch = map(int, re.search(r'^cell (\d+) (\d+)$', out, re.M).groups())
    rows = {int(m.group(1)): m.group(2) for m in re.finditer(r'^row (\d+) \|(.*)\|$', out, re.M)}

    def cell(r, c):
        return [pixels[r * ch + y][c * cw + x] for y in range(ch) for x in range(cw)]

    def colours(r, c):
        return set(cell(r, c))

    def find(r, text, start=0):
        col = rows[r].find(text, start)
        assert col >= 0, f'{text!r} not on row {r}: {rows[r]!r}'
        return col

    def item(name):
        fg, bg = items[name]
        return palette[fg], palette[bg]

    # Extended colours, normal, reverse and underscore: rows "normal", "reverse", "underscore".
    row_of = {name: r for r, text in rows.items() for name in ('normal', 'reverse', 'underscore')
              if text.lstrip().startswith(name + ' ')}
    for name, word in (('Blue', 'Blue'), ('Red', 'Red'), ('Pink', 'Pink'), ('Green', 'Green'),
                       ('Turquoise', 'Turq'), ('Yellow', 'Yellow'), ('NeutralWhite', 'White')):
        fg, bg = item(name)
        r = row_of['normal']
        c = find(r, word)
        check(colours(r, c) == {fg, bg}, f'{word}: {fg} on {bg}, found {colours(r, c)}')
        r = row_of['reverse']
        c = find(r, word)
        px = cell(r, c)
        check(set(px) == {fg, bg} and px.count(fg) > px.count(bg),
              f'reverse {word}: {bg} on {fg}, found {set(px)}')
        blank = c + len(word)  # a blank of the reverse field is solid foreground colour
        check(colours(r, blank) == {fg}, f'reverse {word}: blank cell in {fg}')
        r = row_of['underscore']
        c = find(r, word)
        lines = [y for y in range(ch)
                 if all(pixels[r * ch + y][(c + len(word)) * cw + x] == fg for x in range(cw))]
        check(len(lines) >= 1, f'underscore {word}: a line under the blank after it')
        check(colours(row_of['normal'], find(row_of['normal'], word) + len(word)) == {bg},
              f'normal {word}: no line under the blank after it')

    # Field types: low and intensified, protected and unprotected.
    for text, name in (('Intensified', 'LowProtected'), ('BRIGHT', 'HighProtected'),
                       ('123456', 'LowUnprotected'), ('TAB2', 'HighUnprotected')):
        r = next(r for r, t in rows.items() if text in t)
        c = find(r, text) + 1  # clear of the cursor, which sits on the first digit
        fg, bg = item(name)
        check(colours(r, c) == {fg, bg}, f'{text} in the {name} colours {fg} on {bg}, '
                                         f'found {colours(r, c)}')

    # Non-display: the host writes "SECRET" into the field after "Hidden:"; nothing of it shows.
    check('e2 c5 c3 d9 c5 e3' in open(records_path).read(), 'the records hold SECRET')
    r = next(r for r, t in rows.items() if 'Hidden:' in t)
    c = find(r, 'Hidden:') + len('Hidden:') + 1  # after the field attribute
    fg, bg = item('LowProtected')
    for k in range(6):
        check(colours(r, c + k) == {bg}, f'non-display cell {k} shows only {bg}')

    # The cursor: where the host's insert-cursor order put it, on the numeric field's first digit.
    cr, cc = map(int, re.search(r'^cursor (\d+) (\d+)$', out, re.M).groups())
    r = next(r for r, t in rows.items() if '123456' in t)
    check((cr, cc) == (r, find(r, '123456')), f'cursor at {(cr, cc)}')
    fg, bg = item('LowUnprotected')
    inverted = tuple(255 - v for v in bg)
    bottom = [pixels[cr * ch + ch - 1][cc * cw + x] for x in range(cw)]
    check(inverted in bottom, f'cursor cell bottom line inverted, found {set(bottom)}')
    beside = [pixels[cr * ch + ch - 1][(cc + 1) * cw + x] for x in range(cw)]
    check(inverted not in beside, 'the next cell has no cursor')

    # The status line under the terminal, in the Status Bar colours.
    top = int(re.search(r'^status_top (\d+)$', out, re.M).group(1))
    fg, bg = item('StatusBar')
    strip = {pixels[y][x] for y in range(top + 3, top + ch + 3) for x in range(8, 8 + 20 * cw)}
    check(fg in strip and bg in strip, f'status text in {fg} on {bg}')


def main():
    mode, exe, dist, standard_txt, records, artifacts = sys.argv[1:7]
    os.makedirs(artifacts, exist_ok=True)
    with wine_session(artifacts) as env:
        if mode == 'fonts':
            out = run(env, exe, 'fonts', windows_path(dist))
            open(os.path.join(artifacts, 'fonts.txt'), 'w').write(out)
            check_fonts(out)
        else:
            bmp = os.path.join(artifacts, 'test_screen.bmp')
            out = run(env, exe, 'paint', windows_path(dist), windows_path(records),
                      windows_path(bmp))
            open(os.path.join(artifacts, 'test_screen.txt'), 'w').write(out)
            if shutil.which('convert'):
                subprocess.run(['convert', bmp, os.path.join(artifacts, 'test_screen.png')])
            check_screen(out, bmp, standard_txt, records)
    if failures:
        print(f'{len(failures)} checks failed')
        return 1
    print('all checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
