"""The compiler's output folder: built in a hidden folder beside OUT, put in
OUT's place only when whole, and removed on any failure, which ends in one
line "FILE: fault".

`compile_into(out, source, build)` runs `build(work)` into the hidden folder
and answers the exit status: 0 with OUT replaced; 1 with OUT unchanged, no
hidden folder left and the fault on standard error. SIGTERM, SIGINT and
SIGHUP interrupt the build as a fault ("interrupted"); from the moment
OUT is being replaced, or a failure is being cleaned up, they are dropped:
a replacement under way completes.

The hidden folders carry the compiler's process id in their names
(".OUT.new-PID-xxxx", ".OUT.old-PID-xxxx"): one that a killed compiler left
(SIGKILL, a power cut) is removed by the next compile into OUT, while one
of a compiler still running is never touched.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

import osm_read

HIDDEN_KINDS = ("new", "old")

STOP_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


class Interrupted(BaseException):
    """A stop signal arrived while the atlas was being built."""


def stop_at_once(source):
    """Makes a stop signal end the program at once with the line "SOURCE:
    interrupted" and status 1: before the compile has begun nothing is
    written."""
    def stop(signum, frame):
        sys.stderr.write("%s: interrupted\n" % source)
        sys.exit(1)
    for number in STOP_SIGNALS:
        signal.signal(number, stop)


def _drop(signum, frame):
    """A stop signal with nothing left to stop."""


def _settle():
    """Drops the stop signals from now on. Masking them would not do: the
    reading library's threads can take a signal for the process, and its
    handler then runs in this thread at the next step, masked or not; nor
    would ignoring them, which reports a signal already taken as a fault of
    its own on standard error."""
    for number in STOP_SIGNALS:
        signal.signal(number, _drop)


def _interrupt(signum, frame):
    # The first signal ends the build; the cleanup that follows must not be
    # cut short by another.
    _settle()
    raise Interrupted()


def fault_line(error, source, work, out):
    """The one line (without its end) that tells what failed: the input
    file `source` and its fault, or the file that could not be written
    (named by its place in OUT) and why."""
    if isinstance(error, osm_read.BadInput):
        return "%s: %s" % (source, error)
    if isinstance(error, (Interrupted, KeyboardInterrupt)):
        return "%s: interrupted" % source
    if isinstance(error, MemoryError):
        return "%s: too large for the memory" % source
    if isinstance(error, subprocess.CalledProcessError):
        command = error.cmd[0] if isinstance(error.cmd, (list, tuple)) else error.cmd
        return "%s: %s ended with status %d" % (out, os.path.basename(str(command)), error.returncode)
    if isinstance(error, OSError):
        path = error.filename if isinstance(error.filename, str) else out
        if work is not None and (path == work or path.startswith(work + os.sep)):
            path = out + path[len(work):]
        return "%s: %s" % (path, error.strerror or error)
    return "%s: internal fault: %s: %s" % (source, type(error).__name__, error)


def hidden_prefix(out, kind, pid=None):
    """The name prefix of OUT's hidden folders of `kind` ("new" or "old")
    made by the process `pid` (this one by default)."""
    return ".%s.%s-%d-" % (os.path.basename(out), kind, os.getpid() if pid is None else pid)


def running(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:  # another user's process
        return True
    return True


def sweep(out):
    """Removes the hidden folders beside OUT whose compiler is gone."""
    parent, base = os.path.dirname(out), os.path.basename(out)
    try:
        names = os.listdir(parent)
    except OSError:
        return
    for name in names:
        for kind in HIDDEN_KINDS:
            head = ".%s.%s-" % (base, kind)
            pid = name[len(head):].partition("-")[0]
            if name.startswith(head) and pid.isdigit() and not running(int(pid)):
                shutil.rmtree(os.path.join(parent, name), ignore_errors=True)


def replace(work, out):
    """Puts the finished folder in OUT's place. An earlier OUT is moved
    aside first (a rename onto a non-empty folder fails), put back when the
    finished folder cannot take its place, and deleted after."""
    aside = None
    if os.path.lexists(out):
        aside = tempfile.mkdtemp(prefix=hidden_prefix(out, "old"), dir=os.path.dirname(out))
        os.rmdir(aside)
        os.rename(out, aside)
    try:
        os.rename(work, out)
    except OSError:
        if aside is not None:
            os.rename(aside, out)
        raise
    if aside is not None:
        shutil.rmtree(aside, ignore_errors=True)


def compile_into(out, source, build):
    """Runs `build(work)` and puts its folder in OUT's place (see the module's
    description); `source` names the input in the fault line. The stop
    signals stay dropped afterwards: the compile's outcome is settled and
    told, so a late signal must not end the program with another line and
    status (the caller only exits)."""
    for number in STOP_SIGNALS:
        signal.signal(number, _interrupt)
    work = None
    try:
        parent = os.path.dirname(out)
        os.makedirs(parent, exist_ok=True)
        sweep(out)
        try:
            work = tempfile.mkdtemp(prefix=hidden_prefix(out, "new"), dir=parent)
        except OSError as error:  # named by OUT, not by the hidden folder's name
            raise OSError(error.errno, error.strerror, out)
        build(work)
        os.chmod(work, 0o755)
        # A signal that comes while OUT is replaced, or while a failure is
        # cleaned up, or later, has nothing left to stop: it is dropped.
        _settle()
        replace(work, out)
        return 0
    except BaseException as error:  # every failure ends in its one line
        _settle()
        if work is not None:
            shutil.rmtree(work, ignore_errors=True)
        sys.stderr.write(fault_line(error, source, work, out) + "\n")
        return 1
