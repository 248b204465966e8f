"""Runs the program `ambrel` headless on the sample atlas for the tests.

Each session has its own runtime and configuration folders, so the
per-user folder is <config>/Ambrel/7.1/, and plays sound nowhere. Unless a
test writes its own, the user's settings are the sample's default settings
with "/APP/warn_drivers" "no", so no box waits at the start.
"""
import os
import re
import subprocess
import sys

from driver_session import AT_ONCE, PATIENCE, DriverSession, SocketDriver, wait_for  # noqa: F401 (for the tests)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
XVFB_SUPPRESSIONS = os.path.join(ROOT, "tests", "platform_gui", "xvfb_leaks.supp")
AMBREL = os.environ.get("AMBREL", "")
SAMPLE = os.environ.get("AMBREL_SAMPLE_DIR", "")
AMBREL_DEV = os.environ.get("AMBREL_DEV", "")
PROGRAM_DIR = os.path.dirname(AMBREL)
DEFAULT_SETTINGS = os.path.join(SAMPLE, "settings_def.xml")
LINE_HEAD = re.compile(r"^(ERR|WRN|DMP) \d{4}/\d\d/\d\d \d\d:\d\d:\d\d ")
SIZE = (800, 480)
# What a program folder holds besides the program.
RESOURCES = ["gfxVGA", "gfxQVGA", "icon", "localisation.strings", "localisation.qmm"]


def default_settings(app_extra="<warn_drivers>no</warn_drivers>"):
    """The sample's default settings with `app_extra` added to APP; an
    element of `app_extra` replaces the sample's element of that name."""
    with open(DEFAULT_SETTINGS, encoding="utf-8") as f:
        text = f.read()
    for name in re.findall(r"<(\w+)>", app_extra):
        text = re.sub(r"<%s>[^<]*</%s>" % (name, name), "", text, count=1)
    return text.replace("</APP>", app_extra + "</APP>", 1)


def string_table(path):
    """The texts of a language file by id."""
    texts = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "\t" not in line:
                continue
            key, text = line.rstrip("\n").split("\t", 1)
            texts[int(key)] = text.replace("\\n", "\n")
    return texts


def all_windows(windows):
    """Every window of a dump's window tree, parents before their children."""
    for window in windows:
        yield window
        yield from all_windows(window["children"])


def find_control(windows, control_id):
    """The window with `control_id` in a dump's window tree, or None."""
    for window in windows:
        if window["id"] == control_id:
            return window
        found = find_control(window["children"], control_id)
        if found is not None:
            return found
    return None


def visible_control(windows, control_id):
    """The shown window with `control_id` in a dump's window tree, or None
    (screens keep their hidden pages' controls)."""
    for window in windows:
        if not window["visible"]:
            continue
        if window["id"] == control_id:
            return window
        found = visible_control(window["children"], control_id)
        if found is not None:
            return found
    return None


def pixel(png, x, y):
    """The pixel as ImageMagick reads it, "srgb(r,g,b)"."""
    return subprocess.run(["convert", png, "-alpha", "off", "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:"],
                          capture_output=True, text=True, check=True).stdout.strip()


def colour_565(rgb):
    """A colour as a 16-bit display shows it: each channel cut to 5, 6 and 5
    bits and widened again by repeating its top bits."""
    r, g, b = rgb
    return (r >> 3 << 3) | (r >> 5), (g >> 2 << 2) | (g >> 6), (b >> 3 << 3) | (b >> 5)


def share_turned(before_png, after_png, before, after):
    """Of the pixels showing colour `before` (an RGB triple, as the display
    shows it) in the first picture, the share showing `after` in the second;
    None when no pixel shows `before`."""
    from PIL import Image
    first = Image.open(before_png).convert("RGB").getdata()
    second = Image.open(after_png).convert("RGB").getdata()
    was, now = colour_565(before), colour_565(after)
    places = [i for i, p in enumerate(first) if p == was]
    return sum(1 for i in places if second[i] == now) / len(places) if places else None


def differing_pixels(a, b):
    """How many pixels of two pictures differ, as `compare -metric AE` counts."""
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return int(float(result.stderr.split()[0]))


def row_point(info, n, x=300):
    """The screen point in the middle of the slot of row n (1-based) of a
    dump's list `info`."""
    slot = n - 1 - info["firstVisible"]
    return x, info["rect"][1] + 1 + slot * info["rowHeight"] + info["rowHeight"] // 2


def centre(rect):
    """The middle of a [left, top, right, bottom] rectangle."""
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


# The atlas of a session's program folder when a test names none.
SESSION_ATLAS = object()


# LeakSanitizer stops the program's threads with a tracer once the program
# has ended; under Xvfb on a loaded machine that tracer now and then crashes
# ("Tracer caught signal 11") and turns a clean exit into status 1. That is
# the checker failing, not the program: such a run counts as status 0, while a
# run that reports a leak never does.
LEAK_CHECKER_CRASH = "LeakSanitizer has encountered a fatal error"


def forgive_leak_checker_crash(report, errors):
    """Sets `report`'s "STATUS" to "0" when only the leak checker failed."""
    if report.get("STATUS") == "1" and LEAK_CHECKER_CRASH in errors and "detected memory leaks" not in errors:
        report["STATUS"] = "0"


def run_under_xvfb(screen, script, *args, timeout=360):
    """Runs the python `script` with `args` inside xvfb-run (one screen of
    `screen` pixels, "WxH"), without AMBREL_VIDEO. Answers its "KEY value"
    lines as a dict, a leak checker's crash forgiven, and the finished run."""
    env = dict(os.environ)
    env.pop("AMBREL_VIDEO", None)
    done = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 %sx24" % screen, sys.executable, "-c", script, *args],
                          env=env, capture_output=True, text=True, timeout=timeout)
    report = dict(line.split(" ", 1) for line in done.stdout.splitlines() if " " in line)
    forgive_leak_checker_crash(report, done.stderr)
    return report, done


# twm names X core fonts for its title bars and menus ("fixed" is always
# there) and places new windows itself instead of asking for a click.
TWMRC = "".join('%s "fixed"\n' % kind for kind in
                ("TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont")) + "RandomPlacement\n"


def run_under_window_manager(session, script, *args):
    """Runs the python `script` inside xvfb-run (one 1024 x 768 screen) with
    a twm configuration file in `session`'s folder and the X leak
    suppressions as its first two arguments, then `args` (the script starts
    twm itself). Answers its "KEY value" lines as a dict, and all it printed."""
    twmrc = session.path("twmrc")
    with open(twmrc, "w") as f:
        f.write(TWMRC)
    report, done = run_under_xvfb("1024x768", script, twmrc, "suppressions=" + XVFB_SUPPRESSIONS, *args)
    return report, done.stdout + done.stderr


class AmbrelSession(DriverSession):
    def __init__(self, program=AMBREL):
        super().__init__(program)
        self.user = self.path("config/Ambrel/7.1")
        self.atlas = os.path.join(SAMPLE, "atlas.xml")

    def env(self, **extra):
        return super().env(SDL_AUDIODRIVER="dummy", **extra)

    def use_program_folder(self, atlas=SESSION_ATLAS, leave_out=(), maps="allmaps"):
        """Runs the program from a folder of the session's own: a hard link
        of it, links to its resources (less `leave_out`) and a registry
        naming `atlas` (none: no "Atlas" value; by default the session's
        atlas, the sample's unless use_defaults made another) and the map
        list `maps`. Answers the folder; a second call only rewrites the
        registry."""
        if atlas is SESSION_ATLAS:
            atlas = self.atlas
        folder = self.path("program")
        if os.path.exists(folder):
            self.write_registry(folder, atlas, maps)
            return folder
        os.makedirs(folder)
        os.link(AMBREL, os.path.join(folder, "ambrel"))
        for name in RESOURCES:
            if name not in leave_out:
                os.symlink(os.path.join(PROGRAM_DIR, name), os.path.join(folder, name))
        self.write_registry(folder, atlas, maps)
        self.program = os.path.join(folder, "ambrel")
        return folder

    @staticmethod
    def write_registry(folder, atlas, maps):
        with open(os.path.join(folder, "registry.ini"), "w") as f:
            f.write("[SOFTWARE\\Brastovel\\Set\\glenmoor_7]\nmaps=%s\nmajor_ver=7\nminor_ver=1\n" % maps)
            if atlas:
                f.write("Atlas=%s\n" % atlas)

    def use_defaults(self, text):
        """Runs the program over a copy of the sample atlas whose default
        settings are `text`: the start adds to the user's settings the keys
        of the defaults they lack, so a key a test leaves out of both stays
        missing."""
        defaults = self.path("settings_def.xml")
        with open(defaults, "w", encoding="utf-8") as f:
            f.write(text)
        with open(os.path.join(SAMPLE, "atlas.xml"), encoding="utf-8") as f:
            atlas = re.sub(r"<sfs_settings_def>[^<]*</sfs_settings_def>",
                           "<sfs_settings_def>%s</sfs_settings_def>" % defaults, f.read())
        self.atlas = self.path("defaults_atlas.xml")
        with open(self.atlas, "w", encoding="utf-8") as f:
            f.write(atlas)
        self.use_program_folder()

    def write_settings(self, text=None):
        os.makedirs(self.user, exist_ok=True)
        with open(self.settings_path(), "w") as f:
            f.write(default_settings() if text is None else text)

    def settings_path(self):
        return os.path.join(self.user, "settings.xml")

    def setting(self, xpath):
        """A value of the saved settings, as xmllint reads it."""
        return subprocess.run(["xmllint", "--xpath", xpath if xpath.startswith("count(") else "string(%s)" % xpath, self.settings_path()],
                              capture_output=True, text=True, check=True).stdout.rstrip("\n")

    def log_texts(self):
        """The log's lines without level, date and time."""
        with open(os.path.join(self.user, "ambrel.log.txt"), encoding="utf-8") as f:
            return [LINE_HEAD.sub("", line) for line in f.read().splitlines()]

    def log_lines(self):
        with open(os.path.join(self.user, "ambrel.log.txt"), encoding="utf-8") as f:
            return f.read().splitlines()

    def warnings(self):
        return [LINE_HEAD.sub("", line) for line in self.log_lines() if line.startswith("WRN")]

    def run_in_xvfb(self, script, *args):
        """Runs the python `script` with `args` inside xvfb-run (one 800 x
        480 screen) in the program's environment on the real clock. Answers
        its "KEY value" lines as a dict, and its standard error followed by
        err.txt of the session folder (where the scripts put the program's)."""
        env = self.env(AMBREL_CLOCK="real", LSAN_OPTIONS="suppressions=" + XVFB_SUPPRESSIONS)
        del env["AMBREL_VIDEO"]
        done = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 800x480x24", sys.executable, "-c", script, *args],
                              env=env, capture_output=True, text=True, timeout=180)
        report = dict(line.split(" ", 1) for line in done.stdout.splitlines() if " " in line)
        err = self.path("err.txt")
        errors = done.stderr
        if os.path.exists(err):
            with open(err) as f:
                errors += f.read()
        forgive_leak_checker_crash(report, errors)
        return report, errors

    def dump_now(self, driver, name="dump.json"):
        if driver.send("dump " + self.path(name)) != "ok":
            raise RuntimeError("dump failed")
        return self.dump(name)

    def map_sprite(self, dump):
        return [s for s in dump["aurora"]["sprites"] if s["eventMode"] == 243][0]
