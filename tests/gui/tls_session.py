#!/usr/bin/env python3
"""pelko32.exe under Wine reaches the demo host over TLS: from the first byte
("TN3270S://localhost:PORT/") and by START_TLS ("/H localhost:PORT"), with the test CA named as
TlsCaFile in pelko.ini; the title template's &SECURITY shows the protocol, and the logon screen
takes a logon. A host whose certificate is self-signed is refused with its message box before any
telnet byte is sent; Yes trusts it by fingerprint (kept in pelko.ini) and the session connects.

usage: tls_session.py PELKO32_EXE WINTOOL_EXE PELKO DEMOHOST ARTIFACT_DIR
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tls'))
import certs  # noqa: E402
from pelko_gui import Host, check, install_copy, key, point_at_terminal, set_session_option, \
    start, type_text, wait_until, window_exists  # noqa: E402
from wine_session import wine_output, wine_session  # noqa: E402

REFUSAL = 'Pelko Secure Connection Error'
IDYES = '6'
IDNO = '7'
IDOK = '1'
MESSAGE_TEXT = '65535'


def titles(env):
    out = subprocess.run(['xdotool', 'search', '--name', '^Pelko A '], env=env,
                         capture_output=True, text=True).stdout.split()
    names = []
    for w in out:
        r = subprocess.run(['xdotool', 'getwindowname', w], env=env, capture_output=True,
                           text=True)
        names.append(r.stdout.strip())
    return names


def secure_title(env):
    return next((t for t in titles(env) if t.startswith('Pelko A UNLOCKED TLS')), None)


def log_on(env, wintool, host, title):
    """The demo host's logon typed into the window: the host gets the Enter record (7D) with the
    user id, and the session is unlocked again inside TLS."""
    if not check(wait_until(lambda: point_at_terminal(env, wintool, title), 10), 'terminal'):
        return False
    time.sleep(0.3)
    before = len(host.inbound())
    type_text(env, 'demo1')
    key(env, 'Tab')
    type_text(env, 'secret')
    key(env, 'Return')
    return check(host.wait_inbound(before + 1) and host.inbound()[before][:2] == '7d' and
                 wait_until(lambda: secure_title(env), 20), 'logged on')


def end(env, wintool, program, failures, name):
    wine_output(env, wintool, 'close-letter', 'A')
    try:
        program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        program.kill()
        failures.append(f'{name}: did not end after WM_CLOSE')


def main():
    exe, wintool, pelko, demohost, artifacts = sys.argv[1:6]
    os.makedirs(artifacts, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory(prefix='pelko-tls-gui-') as tmp, \
            wine_session(artifacts) as env:
        made = certs.make(os.path.join(tmp, 'certs'))
        install = install_copy(os.path.dirname(exe), tmp)
        exe = os.path.join(install, 'pelko32.exe')
        ses = os.path.join(install, 'standard.ses')
        set_session_option(pelko, ses, 'GENERAL', 'WINDOWTITLE', 'Pelko &WINDOWID &STATUS &SECURITY')
        set_session_option(pelko, ses, 'GENERAL', 'ASKBEFORECLOSING', '0')
        ini = os.path.join(install, 'pelko.ini')
        with open(ini, 'w', newline='\r\n') as f:
            f.write('[Pelko]\nTlsCaFile=Z:' + made['ca'].replace('/', '\\') + '\n')
        hosts = []
        try:
            for name, cert, extra, args in (
                    ('implicit', 'good', [], lambda p: [f'TN3270S://localhost:{p}/']),
                    ('starttls', 'good', ['--starttls'], lambda p: ['/H', f'localhost:{p}'])):
                host_dir = os.path.join(tmp, name)
                os.makedirs(host_dir)
                pem, key = made[cert]
                host = Host(demohost, host_dir, '--tls-cert', pem, '--tls-key', key, *extra)
                hosts.append(host)
                program = start(env, exe, *args(host.port))
                title = wait_until(lambda: secure_title(env) or window_exists(env, REFUSAL),
                                   timeout=40)
                if window_exists(env, REFUSAL):
                    text = wine_output(env, wintool, 'item-text', REFUSAL, MESSAGE_TEXT)
                    failures.append(f'{name}: refused: {text!r}')
                    subprocess.run(['import', '-window', 'root',
                                    os.path.join(artifacts, f'tls_{name}_refused.png')], env=env)
                    program.kill()
                    continue
                if not check(title, f'{name}: a title "Pelko A UNLOCKED TLS...", saw {titles(env)}'):
                    failures.append(f'{name}: no secure session; host log {host.log_lines()}')
                    program.kill()
                    continue
                print(f'{name}: {title}')
                subprocess.run(['import', '-window', 'root',
                                os.path.join(artifacts, f'tls_{name}.png')], env=env)
                if not log_on(env, wintool, host, title):
                    failures.append(f'{name}: the logon screen did not take a logon')
                if not any(line.startswith('session 1: TLS TLSv1') for line in host.log_lines()):
                    failures.append(f'{name}: the host saw no TLS: {host.log_lines()}')
                end(env, wintool, program, failures, name)

            # A name the certificate is not for, an expired certificate: refused with their
            # words; No leaves the session unconnected.
            for name, cert, expected in (
                    ('wrongname', 'wrongname',
                     'The certificate presented is for "other.example", not for "localhost".'),
                    ('expired', 'expired',
                     'The certificate of localhost expired on 2021-01-01 00:00 UTC.')):
                host_dir = os.path.join(tmp, name)
                os.makedirs(host_dir)
                pem, key = made[cert]
                host = Host(demohost, host_dir, '--tls-cert', pem, '--tls-key', key)
                hosts.append(host)
                program = start(env, exe, '/H', f'L:localhost:{host.port}')
                if not wait_until(lambda: window_exists(env, REFUSAL), timeout=40):
                    failures.append(f'{name}: no message box; titles {titles(env)}')
                    program.kill()
                    continue
                time.sleep(0.5)
                text = wine_output(env, wintool, 'item-text', REFUSAL, MESSAGE_TEXT) or ''
                print(f'{name}:', text.split('\n')[0])
                if expected not in text:
                    failures.append(f'{name}: text {text!r}')
                if any('terminal type' in l or '3270 mode' in l for l in host.log_lines()):
                    failures.append(f'{name}: the host saw telnet: {host.log_lines()}')
                wine_output(env, wintool, 'press', REFUSAL, IDNO)
                if not wait_until(lambda: 'Pelko A NOTCONNECTED' in ' '.join(titles(env)),
                                  timeout=20):
                    failures.append(f'{name}: not NOTCONNECTED after No: {titles(env)}')
                end(env, wintool, program, failures, name)

            # A plain telnet host on the "TLS" port: refused with its words, OK, unconnected.
            host_dir = os.path.join(tmp, 'plain')
            os.makedirs(host_dir)
            host = Host(demohost, host_dir)
            hosts.append(host)
            program = start(env, exe, '/H', f'L:localhost:{host.port}')
            if not wait_until(lambda: window_exists(env, REFUSAL), timeout=40):
                failures.append(f'plain: no message box; titles {titles(env)}')
                program.kill()
            else:
                time.sleep(0.5)
                text = wine_output(env, wintool, 'item-text', REFUSAL, MESSAGE_TEXT) or ''
                print('plain:', text.split('\n')[0])
                if f'port {host.port} failed: the host answers in plain telnet, not in TLS.' \
                        not in text:
                    failures.append(f'plain: text {text!r}')
                wine_output(env, wintool, 'press', REFUSAL, IDOK)
                if not wait_until(lambda: 'Pelko A NOTCONNECTED' in ' '.join(titles(env)),
                                  timeout=20):
                    failures.append(f'plain: not NOTCONNECTED after OK: {titles(env)}')
                # The demo host's log: a connection, and no terminal type ever arrived.
                if any('terminal type' in l for l in host.log_lines()):
                    failures.append(f'plain: the host saw telnet answers: {host.log_lines()}')
                end(env, wintool, program, failures, 'plain')

            # A self-signed certificate: refused before any telnet byte, then trusted.
            host_dir = os.path.join(tmp, 'selfsigned')
            os.makedirs(host_dir)
            pem, key = made['selfsigned']
            host = Host(demohost, host_dir, '--tls-cert', pem, '--tls-key', key)
            hosts.append(host)
            program = start(env, exe, '/H', f'L:localhost:{host.port}')
            if not wait_until(lambda: window_exists(env, REFUSAL), timeout=40):
                failures.append(f'refusal: no message box; titles {titles(env)}')
                program.kill()
            else:
                time.sleep(0.5)
                text = wine_output(env, wintool, 'item-text', REFUSAL, MESSAGE_TEXT) or ''
                print('refusal:', text.replace('\n', ' | '))
                subprocess.run(['import', '-window', 'root',
                                os.path.join(artifacts, 'tls_refusal.png')], env=env)
                fingerprint = certs.fingerprint(pem)
                colons = ':'.join(fingerprint[i:i + 2] for i in range(0, 64, 2))
                if 'is not trusted: its issuer "localhost"' not in text or colons not in text:
                    failures.append(f'refusal text: {text!r}')
                if any('terminal type' in l or '3270 mode' in l for l in host.log_lines()):
                    failures.append(f'refusal: the host saw telnet: {host.log_lines()}')
                wine_output(env, wintool, 'press', REFUSAL, IDYES)
                title = wait_until(lambda: secure_title(env), timeout=40)
                if not title:
                    failures.append(f'trusted: no secure session; titles {titles(env)}')
                with open(ini, encoding='latin-1') as f:
                    kept = f.read()
                if 'TrustedCertificates=' + fingerprint not in kept:
                    failures.append(f'trusted: pelko.ini holds {kept!r}')
                end(env, wintool, program, failures, 'trusted')
        finally:
            for h in hosts:
                h.stop()
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
