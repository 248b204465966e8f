"""Runs plat_demo under the test driver for the GUI tests.

Each session has its own runtime and configuration folders and runs the
program headless unless told otherwise.
"""
import json
import os
import subprocess
import tempfile

DEMO = os.environ.get("PLAT_DEMO", "")
PICTURES = os.environ.get("AMBREL_PICTURE_DIR", tempfile.gettempdir())


class Session:
    def __init__(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.folder = self._tmp.name
        for name in ("runtime", "config"):
            os.makedirs(self.path(name), mode=0o700)

    def close(self):
        self._tmp.cleanup()

    def path(self, name):
        return os.path.join(self.folder, name)

    def env(self, **extra):
        env = dict(os.environ)
        env.update(XDG_RUNTIME_DIR=self.path("runtime"), XDG_CONFIG_HOME=self.path("config"),
                   AMBREL_VIDEO="headless")
        for key in ("AMBREL_TEST_SCRIPT", "AMBREL_TEST_SOCKET", "AMBREL_CLOCK"):
            env.pop(key, None)
        env.update(extra)
        return env

    def run(self, commands, args=(), timeout=30, **env):
        """Runs the commands (a list of lines; "quit" is added) and answers
        (log lines, exit status, standard error)."""
        script = self.path("script.txt")
        with open(script, "w") as f:
            f.write("\n".join(list(commands) + ["quit"]) + "\n")
        done = subprocess.run([DEMO, *args], env=self.env(AMBREL_TEST_SCRIPT=script, **env),
                              capture_output=True, text=True, timeout=timeout,
                              cwd=self.folder)
        return done.stdout.splitlines(), done.returncode, done.stderr

    def dump(self, name):
        with open(self.path(name)) as f:
            return json.load(f)


def find(windows, control_id):
    """The dumped window with the control id, searched depth first."""
    for w in windows:
        if w["id"] == control_id and w["class"] != "#32770":
            return w
        found = find(w["children"], control_id)
        if found:
            return found
    return None


def centre(window):
    left, top, right, bottom = window["rect"]
    return (left + right) // 2, (top + bottom) // 2
