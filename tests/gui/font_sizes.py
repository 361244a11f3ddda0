#!/usr/bin/env python3
"""The cell sizes of the program's fonts through the main window, on screens small and large.

usage: font_sizes.py MODE PELKO32_EXE WINTOOL_EXE PELKO DEMOHOST ARTIFACT_DIR

steps:     logged on to the demo host's logon panel, from the smallest cell, every cell of the
           face is visited through the Font menu's steps (Smaller, Larger, Wider, Narrower,
           Taller, Shorter); at each one every step that has a cell to go to goes there and its
           opposite comes back, the terminal staying 24 x 80 whole cells; at each the status
           line's pixels show its text band inside the frame and the solid "4" and "B" symbol
           blocks inside the band; a screenshot of the window at each cell is kept
           (font_sizes_cell_WxH.png).
max_small: maximised on a 1280 x 1024 screen, the terminal fills at least 85% of the screen's
           width or height.
max_4k:    the same on a 3840 x 2160 screen.
dpi:       with the system at 192 dpi, the program (per-monitor aware) lays out its tool bar and
           status line at twice their 96-dpi heights, keeps a terminal of whole cells, and its
           status line holds the text within the frame; maximised on the 4K screen it still fills
           85% of it.

The cells the steps must reach are worked out here from the sizes the face enumerates (wintool
prints them) with the Font menu's rule: Larger takes the first cell larger both ways, Smaller
the last smaller both ways, Wider the first of the same height and wider, and so on.
"""
import collections
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelko_gui import GuiRun, check, child_area, demo_host, exit_code, start, start_unconnected, \
    test_arguments, test_session, wait_until  # noqa: E402
from wine_session import wait_for_window  # noqa: E402

WM_COMMAND, WM_SYSCOMMAND, SC_MAXIMIZE = 273, 274, 0xF030
STEPS = {'smaller': 1202, 'larger': 1203, 'wider': 1204, 'narrower': 1205, 'taller': 1206,
         'shorter': 1207}
OPPOSITE = {'wider': 'narrower', 'narrower': 'wider', 'taller': 'shorter', 'shorter': 'taller'}
TITLE = 'Pelko A'
FACE = 'Pelko Thin Fonts'


def step(sizes, cur, direction):
    """The cell a step goes to from cur, or None."""
    w, h = cur
    forwards, backwards = sizes, list(reversed(sizes))
    rules = {
        'smaller': (backwards, lambda c: c[0] < w and c[1] < h),
        'larger': (forwards, lambda c: c[0] > w and c[1] > h),
        'narrower': (backwards, lambda c: c[1] == h and c[0] < w),
        'wider': (forwards, lambda c: c[1] == h and c[0] > w),
        'shorter': (backwards, lambda c: c[0] == w and c[1] < h),
        'taller': (forwards, lambda c: c[0] == w and c[1] > h),
    }
    order, fits = rules[direction]
    return next((c for c in order if fits(c)), None)


def path_to(sizes, start_cell, goal):
    """The shortest list of steps from one cell to another."""
    seen, todo = {start_cell: []}, collections.deque([start_cell])
    while todo:
        cur = todo.popleft()
        if cur == goal:
            return seen[cur]
        for direction in STEPS:
            nxt = step(sizes, cur, direction)
            if nxt and nxt not in seen:
                seen[nxt] = seen[cur] + [direction]
                todo.append(nxt)
    return None


class Run(GuiRun):
    def __init__(self, env, wintool, pelko, artifacts, install):
        super().__init__(env, wintool, pelko, artifacts, install, 'font_sizes')

    def cell(self):
        """The terminal's cell, when the terminal is 24 x 80 whole cells of it."""
        area = self.terminal(TITLE)
        if not area or area[2] % 80 or area[3] % 24:
            return None
        return area[2] // 80, area[3] // 24

    def window_shot(self, name):
        """A screenshot of the session window alone."""
        ids = subprocess.run(['xdotool', 'search', '--name', f'^{TITLE}$'], env=self.env,
                             capture_output=True, text=True).stdout.split()
        target = ids[0] if ids else 'root'
        subprocess.run(['import', '-window', target,
                        os.path.join(self.artifacts, f'{self.shot_prefix}_{name}.png')],
                       env=self.env, check=True)

    def sizes(self):
        folder = 'Z:' + os.path.abspath(self.install).replace('/', '\\')
        out = self.tool('font-sizes', folder, FACE).split()
        return [tuple(int(v) for v in s.split('x')) for s in out]


def status_colours():
    """The Status Bar colour item's foreground and background of the standard profile."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from paint_check import read_profile  # noqa: E402
    standard = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data',
                            'session', 'standard.txt')
    palette, items, _ = read_profile(standard)
    fg, bg = items['StatusBar']
    return palette[fg], palette[bg]


def check_status_rows(run, cell):
    """The status window's rows: the Status Bar background and text fill one band exactly a cell
    high, below the highlight line and the frame's top line and above its bottom line; the solid
    symbol blocks (the "4" and the "B" at the start) keep a row of the band free above and
    below."""
    area = child_area(run.env, run.wintool, TITLE, 'PelkoStat')
    if not check(area, f'a status window at {cell}'):
        return
    left, top, width, height = area
    if left < 0 or top < 0 or left + width > run.screen[0] or top + height > run.screen[1]:
        print(f'{cell[0]}x{cell[1]}: the status line is off the screen, its pixels are not read')
        return
    raw = subprocess.run(['import', '-window', 'root', '-crop', f'{width}x{height}+{left}+{top}',
                          '-depth', '8', 'rgb:-'], env=run.env, capture_output=True).stdout
    if not check(len(raw) == width * height * 3, f'the status pixels at {cell}: {len(raw)} bytes'):
        return
    fg, bg = status_colours()
    rows = [[tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    band = [y for y, row in enumerate(rows) if row.count(bg) > width // 2]
    where = f'{cell[0]}x{cell[1]}'
    if not check(band and band == list(range(band[0], band[-1] + 1)),
                 f'{where}: one band of the status background, rows {band}'):
        return
    check(len(band) == cell[1] and band[0] >= 2 and band[-1] <= height - 3,
          f'{where}: the band is a cell high between the frame lines: rows {band[0]}..{band[-1]} '
          f'of {height}')
    check(all(fg not in rows[y] and bg not in rows[y] for y in range(height) if y not in band),
          f'{where}: nothing of the status colours outside the band')
    # The first two cells of the text are the "4" and "B" blocks: solid foreground rows.
    x0 = next((x for x in range(width) if any(rows[y][x] == fg for y in band)), None)
    if not check(x0 is not None, f'{where}: the ready symbol is drawn'):
        return
    solid = [y for y in band if all(rows[y][x] == fg for x in range(x0, x0 + cell[0]))]
    check(solid and solid[0] > band[0] and solid[-1] < band[-1],
          f'{where}: the ready block stays inside the band: solid rows {solid}, band {band}')


def opened(run):
    if not check(wait_for_window(run.env, TITLE, 30), 'the window opens'):
        return False
    time.sleep(0.5)
    return check(wait_until(run.cell, 10), f'a terminal of 24 x 80 whole cells: '
                                           f'{run.terminal(TITLE)}')


def go(run, cur, direction, want):
    """Posts one step and waits for the terminal to show the cell wanted."""
    run.post(TITLE, WM_COMMAND, STEPS[direction])
    got = wait_until(run.cell, 10, ready=lambda c: c == want)
    return check(got == want, f'{direction} from {cur} gives {want}, the terminal shows '
                              f'{run.cell()} ({run.terminal(TITLE)})')


def check_steps(run, host):
    sizes = run.sizes()
    if not check(len(sizes) >= 27, f'the face enumerates its sizes: {sizes}'):
        return
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{host.port}')
    try:
        if not opened(run):
            return
        cur = run.cell()
        # Down to the smallest cell.
        while (nxt := step(sizes, cur, 'smaller')) is not None:
            if not go(run, cur, 'smaller', nxt):
                return
            cur = nxt
        visited = set()
        stepped = collections.Counter()
        for goal in sizes:
            route = path_to(sizes, cur, goal)
            if not check(route is not None, f'{goal} can be reached from {cur}'):
                continue
            for direction in route:
                nxt = step(sizes, cur, direction)
                if not go(run, cur, direction, nxt):
                    return
                cur = nxt
            visited.add(cur)
            time.sleep(0.3)
            run.window_shot(f'cell_{cur[0]}x{cur[1]}')
            check_status_rows(run, cur)
            # Every step that has a cell to go to goes there, and its opposite comes back.
            for direction, back in OPPOSITE.items():
                nxt = step(sizes, cur, direction)
                if nxt is None:
                    continue
                if not (go(run, cur, direction, nxt) and go(run, nxt, back, cur)):
                    return
                stepped[direction] += 1
            nxt = step(sizes, cur, 'larger')
            if nxt is not None:
                if not go(run, cur, 'larger', nxt):
                    return
                stepped['larger'] += 1
                smaller = step(sizes, nxt, 'smaller')
                if not go(run, nxt, 'smaller', smaller):
                    return
                stepped['smaller'] += 1
                cur = smaller
        check(visited == set(sizes), f'every cell visited: {sorted(set(sizes) - visited)} missing')
        check(all(stepped[d] > 0 for d in STEPS), f'each step taken at least once: {stepped}')
        print('steps taken:', dict(stepped))
    finally:
        run.end_all([program])


def check_maximised(run, screen, name):
    program = start_unconnected(run.env, run.wintool, run.exe)
    try:
        if not opened(run):
            return
        first = run.terminal(TITLE)
        run.post(TITLE, WM_SYSCOMMAND, SC_MAXIMIZE)
        area = wait_until(lambda: run.terminal(TITLE), 10, ready=lambda a: a != first)
        time.sleep(0.5)
        area = run.terminal(TITLE)
        run.shot(f'{name}_maximised')
        if not check(area and area[2] % 80 == 0 and area[3] % 24 == 0,
                     f'maximised: 24 x 80 whole cells, {area}'):
            return
        width = area[2] * 100 / screen[0]
        height = area[3] * 100 / screen[1]
        print(f'{name}: cell {area[2] // 80}x{area[3] // 24}, terminal {area[2]}x{area[3]} '
              f'fills {width:.1f}% of the width, {height:.1f}% of the height')
        check(width >= 85 or height >= 85,
              f'the terminal {area[2]}x{area[3]} fills 85% of the {screen} screen one way')
    finally:
        run.end_all([program])


def set_dpi(env, dpi):
    for key in (r'HKCU\Control Panel\Desktop', r'HKCU\Software\Wine\Fonts',
                r'HKCC\Software\Fonts'):
        subprocess.run(['wine', 'reg', 'add', key, '/v', 'LogPixels', '/t', 'REG_DWORD', '/d',
                        str(dpi), '/f'], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
    subprocess.run(['wineserver', '-k'], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    subprocess.run(['wineserver', '-w'], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def check_dpi(run):
    program = start_unconnected(run.env, run.wintool, run.exe)
    try:
        if not opened(run):
            return
        dpi = run.tool('dpi', TITLE).strip()
        check(dpi == '192', f'the window is at 192 dpi: {dpi!r}')
        area = run.terminal(TITLE)
        cell = run.cell()
        tool = child_area(run.env, run.wintool, TITLE, 'PelkoTool')
        status = child_area(run.env, run.wintool, TITLE, 'PelkoStat')
        run.shot('dpi_192')
        print(f'192 dpi: terminal {area}, tool bar {tool}, status {status}')
        check(tool and tool[3] == 56, f'the tool bar is 56 pixels high at 192 dpi: {tool}')
        check(status and cell and status[3] == cell[1] + 8,
              f'the status line is a cell and 8 pixels high: {status}, cell {cell}')
        if tool and area:
            check(area[1] >= tool[1] + tool[3], f'the terminal {area} is below the tool bar {tool}')
        # A step keeps whole cells at this dpi too.
        sizes = run.sizes()
        nxt = cell and step(sizes, cell, 'larger')
        if nxt:
            go(run, cell, 'larger', nxt)
        first = run.terminal(TITLE)
        run.post(TITLE, WM_SYSCOMMAND, SC_MAXIMIZE)
        wait_until(lambda: run.terminal(TITLE), 10, ready=lambda a: a != first)
        time.sleep(0.5)
        area = run.terminal(TITLE)
        run.shot('dpi_192_maximised')
        check(area and area[2] % 80 == 0 and area[3] % 24 == 0,
              f'maximised at 192 dpi: whole cells, {area}')
        if area:
            print(f'192 dpi maximised: terminal {area}')
            check(area[2] >= 3840 * 0.85 or area[3] >= 2160 * 0.85,
                  f'maximised at 192 dpi the terminal {area} fills 85% of the screen one way')
    finally:
        run.end_all([program])


def main():
    screens = {'steps': (3840, 2160), 'max_small': (1280, 1024), 'max_4k': (3840, 2160),
               'dpi': (3840, 2160)}
    a = test_arguments('exe', 'wintool', 'pelko', 'demohost', 'artifacts', modes=screens)
    mode, screen = a.mode, screens[a.mode]
    with test_session(a, 'fonts', f'{screen[0]}x{screen[1]}x24',
                      title='Pelko &WINDOWID') as (tmp, env, install):
        run = Run(env, a.wintool, a.pelko, a.artifacts, install)
        run.screen = screen
        if mode == 'steps':
            with demo_host(a.demohost, tmp) as host:
                check_steps(run, host)
        elif mode == 'dpi':
            set_dpi(env, 192)
            check_dpi(run)
        else:
            check_maximised(run, screen, mode)
    return exit_code()


if __name__ == '__main__':
    sys.exit(main())
