"""Runs a program of the platform layer under its test driver.

Each session has its own runtime and configuration folders and runs the
program headless unless told otherwise. The program is driven either by a
script (run) or line by line through the driver's socket (SocketDriver).
"""
import json
import os
import select
import shutil
import socket
import subprocess
import tempfile
import time

# Variables a test sets per run, never inherited from the caller.
_PER_RUN = ("AMBREL_TEST_SCRIPT", "AMBREL_TEST_SOCKET", "AMBREL_CLOCK", "AMBREL_TEST_FAIL",
            "AMBREL_TEST_THREAD_KBD")


# The longest a step of a test waits for the program: far beyond what an
# idle machine needs, so that a sanitizer build on a busy machine, which may
# need many seconds to start, still passes. Waits that expect nothing to
# happen give their own, short, time.
PATIENCE = 60

# How long a step that must be served at once (a refusal, a raise request,
# the end at SIGTERM) may take: a sanitizer build starting or ending on a
# machine whose every core is busy takes several seconds (6 s seen), so the
# bound is generous; a step that waits for what it must not (a peer that never
# answers, a signal nobody wakes it for) is cut off by its time-out of
# PATIENCE and fails all the same.
AT_ONCE = 20


def wait_for(predicate, seconds=PATIENCE):
    """Polls until the predicate holds or the time is up; its last answer."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.02)
    return predicate()


def private_mounts():
    """The command words that run a command in mount and user namespaces of
    its own (root there, so that it may mount a small file system), or None
    where this machine allows none."""
    unshare = shutil.which("unshare")
    if unshare is None or subprocess.run([unshare, "-rm", "true"]).returncode != 0:
        return None
    return [unshare, "-rm"]


def run_tool(*args):
    """Runs a command-line tool (xdotool, xprop, ImageMagick...) to its end,
    its output captured as text, bounded by the patience: a tool that a busy
    machine slows down still finishes. Its completed process."""
    return subprocess.run(args, capture_output=True, text=True, timeout=PATIENCE)


def dead_display():
    """A display name no X server serves: neither its socket nor its lock."""
    for n in range(90, 400):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise RuntimeError("no free display number")


class DriverSession:
    def __init__(self, program):
        self.program = program
        self._tmp = tempfile.TemporaryDirectory()
        self.folder = self._tmp.name
        for name in ("runtime", "config"):
            os.makedirs(self.path(name), mode=0o700)

    def close(self, run=None):
        """Removes the session's folder, after finishing `run` (a started
        program, anything with `finish`) when there is one, whatever that
        raises."""
        try:
            if run:
                run.finish()
        finally:
            self._tmp.cleanup()

    def path(self, name):
        return os.path.join(self.folder, name)

    def env(self, **extra):
        env = dict(os.environ)
        env.update(XDG_RUNTIME_DIR=self.path("runtime"), XDG_CONFIG_HOME=self.path("config"),
                   AMBREL_VIDEO="headless")
        for key in _PER_RUN:
            env.pop(key, None)
        env.update(extra)
        return env

    def run_script(self, commands, args=(), timeout=PATIENCE, **env):
        """Runs the program with a driver script (the commands and "quit");
        answers the finished process."""
        script = self.path("script.txt")
        with open(script, "w") as f:
            f.write("\n".join(list(commands) + ["quit"]) + "\n")
        return subprocess.run([self.program, *args], env=self.env(AMBREL_TEST_SCRIPT=script, **env),
                              capture_output=True, text=True, timeout=timeout, cwd=self.folder)

    def dump(self, name):
        with open(self.path(name)) as f:
            return json.load(f)


class SocketDriver:
    """The session's program driven line by line through AMBREL_TEST_SOCKET."""

    def __init__(self, session, args=(), preexec_fn=None, **env):
        self.path = session.path("runtime/driver.sock")
        self.process = subprocess.Popen([session.program, *args],
                                        env=session.env(AMBREL_TEST_SOCKET=self.path, **env),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        cwd=session.folder, preexec_fn=preexec_fn)
        if not wait_for(lambda: os.path.exists(self.path) or self.process.poll() is not None):
            raise RuntimeError("the program did not open its driver socket")
        if self.process.poll() is not None:
            raise RuntimeError("the program ended: " + self.process.stderr.read())
        # The socket's file appears when the program binds it, a moment
        # before it listens: a refused connection is tried again.
        self.sock = None
        if not wait_for(self._connect) or self.sock is None:
            raise RuntimeError("the program did not accept on its driver socket")
        self.reader = self.sock.makefile("r")
        self.pending = b""

    def _connect(self):
        """Connects to the driver socket; false while it refuses, true once
        connected or once the program has ended."""
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        sock.settimeout(PATIENCE)
        try:
            sock.connect(self.path)
        except ConnectionRefusedError:
            sock.close()
            return self.process.poll() is not None
        self.sock = sock
        return True

    def send(self, line):
        self.sock.sendall((line + "\n").encode())
        return self.reader.readline().rstrip("\n")

    def read_lines(self, seconds):
        """The complete lines the program printed, waiting at most `seconds`
        for the first one. Reads the pipe itself: a buffered readline after
        select could hold back lines that select no longer reports."""
        fd = self.process.stdout.fileno()
        while b"\n" not in self.pending:
            ready, _, _ = select.select([fd], [], [], seconds)
            if not ready:
                break
            chunk = os.read(fd, 65536)
            if not chunk:
                break
            self.pending += chunk
            seconds = 0
        *lines, self.pending = self.pending.split(b"\n")
        return [line.decode() for line in lines]

    def finish(self):
        """Quits the program; answers its output lines and exit status. Its
        standard error stays in `errors`."""
        try:
            self.send("quit")
        except OSError:
            pass
        out, self.errors = self.process.communicate(timeout=PATIENCE)
        self.sock.close()
        return out.splitlines(), self.process.returncode
