"""Runs plat_demo under the test driver for the GUI tests."""
import os
import tempfile

from driver_session import DriverSession, SocketDriver  # noqa: F401 (SocketDriver for the tests)

DEMO = os.environ.get("PLAT_DEMO", "")
PICTURES = os.environ.get("AMBREL_PICTURE_DIR", tempfile.gettempdir())


class Session(DriverSession):
    def __init__(self):
        super().__init__(DEMO)

    def run(self, commands, args=(), timeout=30, **env):
        """Runs the commands (a list of lines; "quit" is added) and answers
        (log lines, exit status, standard error)."""
        done = self.run_script(commands, args, timeout, **env)
        return done.stdout.splitlines(), done.returncode, done.stderr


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
