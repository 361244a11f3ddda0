"""Polling for the GUI tests.

Everything a test reads of a running session is read while it may be changing: a window list
taken while a window is being made or closed, a title that a host write changes for a moment,
a file that the program is writing. A read that breaks on such a moment (a short list to
unpack, an index past the end, a line that does not parse, a record cut short) is not yet the
state waited for: wait_until tries again until the deadline, and only then says what it saw.
"""
import os
import sys
import time
import traceback


class TimedOut:
    """What wait_until gives when the deadline passes: false, and telling what was seen last
    (the last value read, or the error the last read raised) and which wait it was."""

    def __init__(self, timeout, value, error, where):
        self.timeout, self.value, self.error, self.where = timeout, value, error, where

    def __bool__(self):
        return False

    def __repr__(self):
        if self.error is not None:
            frame = traceback.extract_tb(self.error.__traceback__)[-1]
            seen = (f'the last read raised {type(self.error).__name__}: {self.error} '
                    f'({os.path.basename(frame.filename)}:{frame.lineno})')
        else:
            seen = f'last seen {self.value!r}'
        return f'nothing after {self.timeout} s at {self.where}; {seen}'

    __str__ = __repr__


def _caller():
    """file:line of the wait, past the harness's own helpers."""
    here = os.path.dirname(os.path.abspath(__file__))
    frames = []
    for frame in reversed(traceback.extract_stack()[:-2]):
        name = os.path.basename(frame.filename)
        frames.append(f'{name}:{frame.lineno}')
        if os.path.dirname(os.path.abspath(frame.filename)) == here and \
                name not in ('polling.py', 'pelko_gui.py', 'wine_session.py'):
            break
    return ' <- '.join(frames[:3])


def wait_until(read, timeout=30, interval=0.2, ready=bool):
    """Reads until ready(value) holds and gives that value; after the timeout, a false TimedOut
    that tells the last value. A read or a ready() that raises counts as not yet. The read is
    tried at least once, and once more at the deadline. A caller that waits for a false value
    (an empty list) tells success by `not isinstance(result, TimedOut)`."""
    deadline = time.monotonic() + timeout
    while True:
        last_try = time.monotonic() >= deadline
        value, error = None, None
        try:
            value = read()
            if ready(value):
                return value
        except Exception as e:  # noqa: BLE001 - a transient state; the deadline decides
            error = e
        if last_try:
            timed_out = TimedOut(timeout, value, error, _caller())
            print(f'wait_until: {timed_out}', file=sys.stdout, flush=True)
            return timed_out
        time.sleep(max(0.0, min(interval, deadline - time.monotonic())))
