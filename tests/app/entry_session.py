"""Runs entry_host for the start-up tests.

Each session has its own runtime, configuration and log folders and a
registry naming version 7.1, so the per-user folder is
<config>/Ambrel/7.1/. The log folder's path holds no hyphen: the command
line is split at every one.
"""
import json
import os
import re
import socket
import subprocess
import tempfile
import time

HOST = os.environ.get("ENTRY_HOST", "")
REGISTRY = "[SOFTWARE\\Brastovel\\Set\\glenmoor_7]\nmajor_ver=7\nminor_ver=1\n"
# A log line's head: level, date and time.
LINE_HEAD = re.compile(r"^(ERR|WRN|DMP) \d{4}/\d\d/\d\d \d\d:\d\d:\d\d ")


class Session:
    def __init__(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.folder = self._tmp.name
        for name in ("runtime", "config"):
            os.makedirs(self.path(name), mode=0o700)
        with open(self.path("registry.ini"), "w") as f:
            f.write(REGISTRY)
        self._logs = tempfile.TemporaryDirectory(
            prefix="entrylog", dir="/tmp" if "-" in self.folder else self.folder)
        self.logs = self._logs.name
        self.user = self.path("config/Ambrel/7.1")

    def close(self):
        self._logs.cleanup()
        self._tmp.cleanup()

    def path(self, name):
        return os.path.join(self.folder, name)

    def env(self, **extra):
        env = dict(os.environ)
        env.update(XDG_RUNTIME_DIR=self.path("runtime"), XDG_CONFIG_HOME=self.path("config"),
                   AMBREL_REGISTRY_FILE=self.path("registry.ini"), AMBREL_VIDEO="headless")
        for key in ("AMBREL_TEST_SCRIPT", "AMBREL_TEST_SOCKET", "AMBREL_CLOCK", "AMBREL_TEST_FAIL",
                    "AMBREL_TEST_THREAD_KBD"):
            env.pop(key, None)
        env.update(extra)
        return env

    def run(self, args, commands=(), timeout=30, **env):
        """Runs entry_host with the words and a driver script (commands and
        "quit"); answers the finished process."""
        script = self.path("script.txt")
        with open(script, "w") as f:
            f.write("\n".join(list(commands) + ["quit"]) + "\n")
        return subprocess.run([HOST, *args], env=self.env(AMBREL_TEST_SCRIPT=script, **env),
                              capture_output=True, text=True, timeout=timeout, cwd=self.folder)

    def dump(self, name):
        with open(self.path(name)) as f:
            return json.load(f)


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


def texts(path):
    """The log's lines without level, date and time."""
    return [LINE_HEAD.sub("", line) for line in read_lines(path)]


def wait_for(predicate, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.02)
    return predicate()


class SocketDriver:
    """entry_host driven line by line through AMBREL_TEST_SOCKET."""

    def __init__(self, session, args, **env):
        self.path = session.path("runtime/driver.sock")
        self.process = subprocess.Popen([HOST, *args], env=session.env(AMBREL_TEST_SOCKET=self.path, **env),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        cwd=session.folder)
        if not wait_for(lambda: os.path.exists(self.path) or self.process.poll() is not None):
            raise RuntimeError("entry_host did not open its driver socket")
        if self.process.poll() is not None:
            raise RuntimeError("entry_host ended: " + self.process.stderr.read())
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect(self.path)
        self.reader = self.sock.makefile("r")

    def send(self, line):
        self.sock.sendall((line + "\n").encode())
        return self.reader.readline().rstrip("\n")

    def finish(self):
        try:
            self.send("quit")
        except OSError:
            pass
        self.process.communicate(timeout=20)
        self.sock.close()
        return self.process.returncode
