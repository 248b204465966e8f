"""Runs entry_host for the start-up tests.

Each session has its own runtime, configuration and log folders and a
registry naming version 7.1, so the per-user folder is
<config>/Ambrel/7.1/. The log folder's path holds no hyphen: the command
line is split at every one.
"""
import os
import re
import tempfile

from driver_session import PATIENCE, DriverSession, SocketDriver, wait_for  # noqa: F401 (for the tests)

HOST = os.environ.get("ENTRY_HOST", "")
# How long a run that must end at once (no box, no wait for the first
# instance) may take: far below any wait it must not make, with room for a
# sanitizer build on a loaded machine.
PROMPT_SECONDS = 5.0
REGISTRY = "[SOFTWARE\\Brastovel\\Set\\glenmoor_7]\nmajor_ver=7\nminor_ver=1\n"
# A log line's head: level, date and time.
LINE_HEAD = re.compile(r"^(ERR|WRN|DMP) \d{4}/\d\d/\d\d \d\d:\d\d:\d\d ")


class Session(DriverSession):
    def __init__(self):
        super().__init__(HOST)
        with open(self.path("registry.ini"), "w") as f:
            f.write(REGISTRY)
        self._logs = tempfile.TemporaryDirectory(
            prefix="entrylog", dir="/tmp" if "-" in self.folder else self.folder)
        self.logs = self._logs.name
        self.user = self.path("config/Ambrel/7.1")

    def close(self):
        self._logs.cleanup()
        super().close()

    def env(self, **extra):
        return super().env(AMBREL_REGISTRY_FILE=self.path("registry.ini"), **extra)

    def run(self, args, commands=(), timeout=30, **env):
        return self.run_script(commands, args, timeout, **env)


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


def texts(path):
    """The log's lines without level, date and time."""
    return [LINE_HEAD.sub("", line) for line in read_lines(path)]
