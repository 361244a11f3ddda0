#!/usr/bin/env python3
"""Printing and saving the screen in pelko32.exe, on a real printer queue: a private cupsd with a
cups-pdf queue (tests/gui/cups_queue.py), the PDFs read back with pdftotext.

usage: print_checks.py screen|two_up|file|host_print|no_printer|not_found|save PELKO32_EXE
                       WINTOOL_EXE PELKO DEMOHOST KEYMAP_GEN KEYMAP_TXT ARTIFACT_DIR

screen:     File > Print Screen of the demo host's data set list gives one PDF page whose text
            holds every row of the screen, as the native client shows it, in its own row: the
            rows' heights on the page step evenly with the row number. Print Screen Ask opens
            the print dialog (the keyboard LOCKED meanwhile), and its OK prints the same;
            Landscape chosen in Page Setup prints it on a landscape page.
two_up:     Page Setup turned to Two Up, then Print Screen on the main menu, Enter on "3" and
            Print Screen on the data set list give one page with the menu above the list; the
            Page Setup choice is kept in the session file.
file:       a key bound to PrintPCFile prints pko$prntA.txt: its short lines as they are, its
            300-character line as 132, 132 and 36 characters on lines of their own.
host_print: the demo host's PCPRINT at its READY prompt prints the host's text as a file print.
no_printer: without any printer, Print Screen says "No printer is installed." in a
            "Printer Error" box.
not_found:  a session whose printer name is not installed says "Printer not found - NAME".
save:       File > Save Screen to Disk writes screen.txt with the screen's text (the logon
            panel's password never in it); a key bound to ScreenCapture puts "C" on the status
            line, saves at once and appends the next screen with two empty lines. No printer.

The modes that need the queue end with 77 (skipped) only when cupsd cannot be started at all.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cups_queue import CupsUnavailable, cups_queue  # noqa: E402
from pelko_gui import GuiRun, Host, check, exit_code, key, log_on, point_at_terminal, \
    reference_screens, session_field, start, test_arguments, test_session, type_text, wait_until, \
    window_exists  # noqa: E402
from wine_session import wait_for_window  # noqa: E402

WM_COMMAND = 273
PRINT_SCREEN, PRINT_SCREEN_ASK, PAGE_SETUP, SAVE_SCREEN = 1006, 1007, 1008, 1009
IDC_PAGE_LANDSCAPE, IDC_PAGE_TWO_UP = 1112, 1114
MESSAGE_BOX_TEXT = 65535
TITLE = 'Pelko A UNLOCKED'
PRINTER_NAME = 0xAF1  # the profile's printer name, 34 bytes
SKIP = 77


def words(pdf):
    """[(page, y, x, text)] of every word of the PDF, from pdftotext's bounding boxes."""
    html = subprocess.run(['pdftotext', '-bbox', pdf, '-'], capture_output=True, text=True,
                          check=True).stdout
    out, page = [], -1
    for line in html.splitlines():
        if '<page ' in line:
            page += 1
        m = re.search(r'<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>(.*?)</word>', line)
        if m:
            text = m.group(3).replace('&amp;', '&').replace('&lt;', '<').replace('&gt;', '>')
            out.append((page, float(m.group(2)), float(m.group(1)), text))
    return out


def page_size(pdf):
    """(width, height) of the PDF's first page in points, as it is shown: a landscape page is
    a portrait one turned by 90 degrees."""
    info = subprocess.run(['pdfinfo', pdf], capture_output=True, text=True, check=True).stdout
    size = re.search(r'Page size:\s+([\d.]+) x ([\d.]+)', info)
    rotation = re.search(r'Page rot:\s+(\d+)', info)
    if not size:
        return (0.0, 0.0)
    width, height = float(size.group(1)), float(size.group(2))
    turned = rotation and int(rotation.group(1)) % 180 == 90
    return (height, width) if turned else (width, height)


def lines_of(pdf):
    """[(page, y, text)] of the PDF's text lines: its words grouped by height, left to right,
    joined by one blank."""
    lines = []
    # Bold and normal runs of one row may sit a point apart.
    for page, y, x, text in sorted(words(pdf)):
        if lines and lines[-1][0] == page and y - lines[-1][1] < 3:
            lines[-1][2].append((x, text))
        else:
            lines.append((page, y, [(x, text)]))
    return [(page, y, ' '.join(t for _, t in sorted(ws))) for page, y, ws in lines]


def normal(text):
    return ' '.join(text.split())


def keep_artifacts(run, pdfs, name):
    for i, pdf in enumerate(pdfs):
        shutil.copy(pdf, os.path.join(run.artifacts, f'print_{name}_{i}.pdf'))
        layout = subprocess.run(['pdftotext', '-layout', pdf, '-'], capture_output=True,
                                text=True).stdout
        with open(os.path.join(run.artifacts, f'print_{name}_{i}.txt'), 'w') as f:
            f.write(layout)


def rows_on_page(lines, rows, page=0):
    """The height of each non-blank screen row among the page's lines; None for a row that is
    not there."""
    found, at = {}, 0
    page_lines = [(y, normal(t)) for p, y, t in lines if p == page]
    for r, row in enumerate(rows):
        if not row.strip():
            continue
        for i in range(at, len(page_lines)):
            if page_lines[i][1] == normal(row):
                found[r] = page_lines[i][0]
                at = i + 1
                break
        else:
            found[r] = None
    return found


def check_rows(found, what):
    """Every row found, and each at its row's height: the heights step evenly by row number."""
    missing = [r for r, y in found.items() if y is None]
    if not check(not missing and len(found) >= 2, f'{what}: rows {missing} are not on the page'):
        return False
    first, last = min(found), max(found)
    pitch = (found[last] - found[first]) / (last - first)
    wrong = {r: y for r, y in found.items() if abs(y - (found[first] + (r - first) * pitch)) >
             0.2 * pitch}
    return check(pitch > 0 and not wrong,
                 f'{what}: rows off their places (pitch {pitch:.2f}): {wrong}')


def start_logged_on(run, host, env):
    program = start(env, run.exe, '/H', f'127.0.0.1:{host.port}')
    check(wait_for_window(env, TITLE, 30), 'the session reaches the logon panel')
    return program, log_on(env, run.wintool, host, TITLE)


def to_data_set_list(run, host, env):
    before = len(host.inbound())
    point_at_terminal(env, run.wintool, TITLE)
    type_text(env, '3')
    key(env, 'Return')
    return check(host.wait_inbound(before + 1) and wait_for_window(env, TITLE, 20),
                 'Enter on option 3 is answered')


def message_box(run, env, caption):
    """The text of the message box with this caption, answered with OK; None when none came."""
    if not wait_for_window(env, caption, 30):
        return None
    text = run.tool('item-text', caption, str(MESSAGE_BOX_TEXT)).rstrip('\r\n')
    run.tool('press', caption, '1')
    wait_until(lambda: not window_exists(env, caption), 10)
    return text


def check_screen(run, host, queue):
    env = queue.env(run.env)
    program, logged_on = start_logged_on(run, host, env)
    try:
        if not logged_on or not to_data_set_list(run, host, env):
            return
        (reference, _), = reference_screens(run.pelko, host.port, 'demo1{Tab}secret{Enter}',
                                            '3{Enter}')[-1:]
        run.post(TITLE, WM_COMMAND, PRINT_SCREEN)
        pdfs = queue.wait_pdfs(1)
        run.shot('screen')
        if not check(len(pdfs) == 1, f'one PDF from Print Screen: {pdfs}\n{queue.error_log()[-3000:]}'):
            return
        keep_artifacts(run, pdfs, 'screen')
        lines = lines_of(pdfs[0])
        check(max(p for p, _, _ in lines) == 0, 'one page')
        check(any('DSLIST' in t for _, _, t in lines), f'the data set list is printed: {lines}')
        check_rows(rows_on_page(lines, reference), 'the data set list')
        check(window_exists(env, TITLE), 'the status is UNLOCKED again after the print')

        # Print Screen Ask: the keyboard is locked while the print dialog is open.
        run.post(TITLE, WM_COMMAND, PRINT_SCREEN_ASK)
        if not check(wait_for_window(env, 'Print', 20), 'Print Screen Ask opens the print dialog'):
            return
        check(wait_for_window(env, 'Pelko A LOCKED', 10), 'the status is LOCKED meanwhile')
        wait_until(lambda: False, 0.5)
        run.shot('print_dialog')
        run.tool('press', 'Print', '1')
        pdfs = queue.wait_pdfs(2)
        if check(len(pdfs) == 2, f'a second PDF after the dialog\'s OK: {pdfs}'):
            keep_artifacts(run, pdfs[1:], 'screen_ask')
            check_rows(rows_on_page(lines_of(pdfs[1]), reference), 'the asked print')
        check(wait_for_window(env, TITLE, 10), 'UNLOCKED again after the asked print')

        # Landscape chosen in Page Setup goes into the printer's settings: the page turns.
        run.post(TITLE, WM_COMMAND, PAGE_SETUP)
        if not check(wait_for_window(env, 'Page Setup', 20), 'Page Setup opens'):
            return
        run.tool('press', 'Page Setup', str(IDC_PAGE_LANDSCAPE))
        run.tool('press', 'Page Setup', '1')
        check(wait_until(lambda: not window_exists(env, 'Page Setup'), 10), 'OK closes it')
        run.post(TITLE, WM_COMMAND, PRINT_SCREEN)
        pdfs = queue.wait_pdfs(3)
        if check(len(pdfs) == 3, f'a third PDF in landscape: {pdfs}'):
            keep_artifacts(run, pdfs[2:], 'screen_landscape')
            width, height = page_size(pdfs[2])
            check(width > height, f'a landscape page: {width} x {height}')
            check(page_size(pdfs[0])[0] < page_size(pdfs[0])[1],
                  f'the first print was portrait: {page_size(pdfs[0])}')
            check_rows(rows_on_page(lines_of(pdfs[2]), reference), 'the landscape print')
    finally:
        run.end_all([program])


def check_two_up(run, host, queue):
    env = queue.env(run.env)
    program, logged_on = start_logged_on(run, host, env)
    try:
        if not logged_on:
            return
        run.post(TITLE, WM_COMMAND, PAGE_SETUP)
        if not check(wait_for_window(env, 'Page Setup', 20), 'Page Setup opens'):
            return
        wait_until(lambda: False, 0.5)  # let it paint for the screenshot
        run.shot('page_setup')
        run.tool('press', 'Page Setup', str(IDC_PAGE_TWO_UP))
        run.tool('press', 'Page Setup', '1')
        check(wait_until(lambda: not window_exists(env, 'Page Setup'), 10), 'OK closes it')
        screens = reference_screens(run.pelko, host.port, 'demo1{Tab}secret{Enter}', '3{Enter}')
        menu, dslist = screens[-2][0], screens[-1][0]
        run.post(TITLE, WM_COMMAND, PRINT_SCREEN)  # the menu is held
        if not to_data_set_list(run, host, env):
            return
        run.post(TITLE, WM_COMMAND, PRINT_SCREEN)
        pdfs = queue.wait_pdfs(1)
        if not check(len(pdfs) == 1, f'one PDF for the two screens: {pdfs}'):
            return
        keep_artifacts(run, pdfs, 'two_up')
        lines = lines_of(pdfs[0])
        check(max(p for p, _, _ in lines) == 0, 'both screens on one page')
        top = rows_on_page(lines, menu)
        bottom = rows_on_page(lines, dslist)
        if check_rows(top, 'the held menu') and check_rows(bottom, 'the data set list'):
            check(max(top.values()) < min(bottom.values()),
                  'the held screen is above the next one')
    finally:
        run.end_all([program])
    values = session_field(run.pelko, run.session, 'PrintLayoutMod2Values') or ''
    check(values.split()[2:3] == ['01'], f'Two Up is kept in the session file: {values}')


def bind_alt(run, keymap_gen, keymap_txt, letter, function):
    """This installation's keyboard with Alt+letter bound to an Oper function (the shipped one
    binds none of the functions tested here)."""
    text = open(keymap_txt).read()
    text, n = re.subn(r'^(' + letter + r'\s*\|[^|]*\|[^|]*\|[^|]*\|)\s*-\s*$',
                      r'\1 O:' + function + '!', text, flags=re.M)
    if n != 1:
        raise SystemExit(f'no free Alt+{letter} in {keymap_txt}')
    source = os.path.join(run.install, 'print_keymap.txt')
    open(source, 'w').write(text)
    subprocess.run([keymap_gen, source, os.path.join(run.install, 'standard.key')], check=True)


def check_file(run, host, queue, keymap_gen, keymap_txt):
    bind_alt(run, keymap_gen, keymap_txt, 'P', 'PrintPCFile')
    digits = ''.join(str(i % 10) for i in range(300))
    # The host's PC print data of session A waits in this file.
    with open(os.path.join(run.install, 'pko$prntA.txt'), 'w') as f:
        f.write('PC PRINT FIRST LINE\n' + digits + '\nPC PRINT LAST LINE\n')
    env = queue.env(run.env)
    program = start(env, run.exe, '/H', f'127.0.0.1:{host.port}')
    try:
        if not check(wait_for_window(env, TITLE, 30), 'the session starts'):
            return
        point_at_terminal(env, run.wintool, TITLE)
        key(env, 'alt+p')
        pdfs = queue.wait_pdfs(1)
        if not check(len(pdfs) == 1, f'one PDF from PrintPCFile: {pdfs}'):
            return
        keep_artifacts(run, pdfs, 'file')
        lines = [t for _, _, t in lines_of(pdfs[0])]
        want = ['PC PRINT FIRST LINE', digits[:132], digits[132:264], digits[264:],
                'PC PRINT LAST LINE']
        check(lines == want, f'the file as five printed lines: {lines}')
        heights = [y for _, y, _ in lines_of(pdfs[0])]
        steps = [b - a for a, b in zip(heights, heights[1:])]
        check(steps and max(steps) - min(steps) < 1, f'one line height throughout: {heights}')
    finally:
        run.end_all([program])


def check_host_print(run, host, queue):
    """The host's PC print, from the demo host's READY prompt: the text it sends is printed as a
    file print on the default printer."""
    env = queue.env(run.env)
    program = start(env, run.exe, '/H', f'127.0.0.1:{host.port}')
    try:
        if not check(wait_for_window(env, TITLE, 30), 'the session reaches the READY prompt'):
            return
        point_at_terminal(env, run.wintool, TITLE)
        wait_until(lambda: False, 0.3)
        before = len(host.inbound())
        type_text(env, 'pcprint PRINTED BY THE HOST')
        key(env, 'Return')
        host.wait_inbound(before + 1)
        pdfs = queue.wait_pdfs(1)
        if not check(len(pdfs) == 1, f'one PDF from the host\'s PC print: {pdfs}'):
            return
        keep_artifacts(run, pdfs, 'host')
        lines = [t for _, _, t in lines_of(pdfs[0])]
        check(lines == ['PRINTED BY THE HOST'], f'the host\'s text printed: {lines}')
        info = subprocess.run(['pdfinfo', pdfs[0]], capture_output=True, text=True).stdout
        check('Pelko tn3270 File Print' in info, f'a file print document:\n{info}')
    finally:
        run.end_all([program])


def check_message(run, host, env, want):
    program = start(env, run.exe, '/H', f'127.0.0.1:{host.port}')
    try:
        if not check(wait_for_window(env, TITLE, 30), 'the session starts'):
            return
        run.post(TITLE, WM_COMMAND, PRINT_SCREEN)
        text = message_box(run, env, 'Printer Error')
        run.shot('printer_error')
        check(text is not None and text.startswith(want),
              f'a "Printer Error" box saying {want!r}: {text!r}')
        check(wait_for_window(env, TITLE, 10), 'the status is restored after the message')
    finally:
        run.end_all([program])


def check_save(run, host, keymap_gen, keymap_txt):
    bind_alt(run, keymap_gen, keymap_txt, 'K', 'ScreenCapture')
    program, logged_on = start_logged_on(run, host, run.env)
    try:
        if not logged_on or not to_data_set_list(run, host, run.env):
            return
        (reference, _), = reference_screens(run.pelko, host.port, 'demo1{Tab}secret{Enter}',
                                            '3{Enter}')[-1:]
        run.post(TITLE, WM_COMMAND, SAVE_SCREEN)
        path = os.path.join(run.install, 'screen.txt')
        saved = wait_until(lambda: os.path.exists(path) and open(path, 'rb').read(), 20)
        if not check(saved, 'Save Screen to Disk wrote screen.txt'):
            return
        shutil.copy(path, os.path.join(run.artifacts, 'print_save_screen.txt'))
        rows = saved.decode('cp1252').split('\r\n')
        check(rows[-1] == '' and [r.rstrip() for r in rows[:-1]] ==
              [r.rstrip() for r in reference],
              f'screen.txt holds the screen, CR LF after each row:\n{saved!r}\n' +
              '\n'.join(reference))
        check(b'secret' not in saved, 'the password is not in it')

        # Screen capture: the status line's first character is "C", the screen is saved at once
        # (replacing the file), and each new screen is appended with two empty lines.
        point_at_terminal(run.env, run.wintool, TITLE)
        key(run.env, 'alt+k')
        status = wait_until(lambda: run.tool('text', TITLE, 'PelkoStat'), 10,
                            ready=lambda t: t.startswith('C'))
        check(isinstance(status, str) and status.startswith('C'),
              f'the status line starts with "C" in capture mode: {status!r}')
        before = len(host.inbound())
        key(run.env, 'F3')  # back to the menu
        host.wait_inbound(before + 1)
        menu = reference_screens(run.pelko, host.port, 'demo1{Tab}secret{Enter}')[-1][0]
        captured = wait_until(lambda: open(path, 'rb').read().decode('cp1252').split('\r\n'), 20,
                              ready=lambda r: len(r) >= 24 + 24 + 2 + 1)
        shutil.copy(path, os.path.join(run.artifacts, 'print_capture.txt'))
        check(isinstance(captured, list) and len(captured) == 51 and
              [r.rstrip() for r in captured[:24]] == [r.rstrip() for r in reference] and
              [r.rstrip() for r in captured[24:48]] == [r.rstrip() for r in menu] and
              captured[48:] == ['', '', ''],
              f'the capture holds the list, then the menu and two empty lines: {captured!r}')
    finally:
        run.end_all([program])


def main():
    a = test_arguments('exe', 'wintool', 'pelko', 'demohost', 'keymap_gen', 'keymap_txt',
                       'artifacts', modes=('screen', 'two_up', 'file', 'host_print',
                                           'no_printer', 'not_found', 'save'))
    mode, keymap_gen, keymap_txt = a.mode, a.keymap_gen, a.keymap_txt
    with test_session(a, 'print') as (tmp, env, install):
        run = GuiRun(env, a.wintool, a.pelko, a.artifacts, install, 'print')
        host = Host(a.demohost, tmp, *(['--start', 'ready'] if mode == 'host_print' else []))
        try:
            if mode == 'save':
                check_save(run, host, keymap_gen, keymap_txt)
            elif mode == 'no_printer':
                # A server that is not there: the spooler finds no printer at all.
                env = dict(env, CUPS_SERVER=os.path.join(tmp, 'no-cups.sock'))
                check_message(run, host, env, 'No printer is installed.')
            else:
                try:
                    with cups_queue() as queue:
                        if mode == 'not_found':
                            with open(run.session, 'r+b') as f:
                                f.seek(24 + PRINTER_NAME)
                                f.write(b'NoSuchPrinter'.ljust(34, b'\0'))
                            check_message(run, host, queue.env(env),
                                          'Printer not found - NoSuchPrinter')
                        elif mode == 'file':
                            check_file(run, host, queue, keymap_gen, keymap_txt)
                        elif mode == 'host_print':
                            check_host_print(run, host, queue)
                        else:
                            {'screen': check_screen, 'two_up': check_two_up}[mode](run, host,
                                                                                  queue)
                except CupsUnavailable as e:
                    print(f'SKIP: cupsd cannot be started: {e}')
                    return SKIP
        finally:
            host.stop()
    return exit_code()


if __name__ == '__main__':
    sys.exit(main())
