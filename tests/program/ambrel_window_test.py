"""The program in a real window under Xvfb, driven by xdotool: the window
shows the headless picture 1:1, a drag pans, SIGTERM saves the view; an X
server that goes away ends the program as SIGTERM does, but non-zero; and
scripts/run without a display runs it headless once, on the sample or on an
atlas compiled from an extract of another place (make run ATLAS=DIR), where
it opens on that atlas's start view, keeps its saved view apart from the
sample's, and the atlas routes between its roads."""
import bz2
import os
import select
import subprocess
import tempfile
import time
import unittest

from ambrel_session import AMBREL, AMBREL_DEV, LEAK_CHECKER_CRASH, ROOT, XVFB_SUPPRESSIONS, AmbrelSession


# Runs inside xvfb-run: every step is bounded in time.
INSIDE = r'''
import os, subprocess, sys, time
from driver_session import PATIENCE, run_tool as run
program, folder, expected = sys.argv[1], sys.argv[2], sys.argv[3]
p = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "err.txt"), "w"))
found = run("xdotool", "search", "--sync", "--name", "^Ambrel$").stdout.split()
print("FOUND", len(found) > 0)
info = run("xwininfo", "-name", "Ambrel").stdout
size = [l.split(":")[1].strip() for l in info.splitlines() if l.strip().startswith(("Width", "Height"))]
print("SIZE", " ".join(size))
screen = os.path.join(folder, "screen.png")
same = False
deadline = time.monotonic() + PATIENCE
while not same and time.monotonic() < deadline:
    run("import", "-window", "root", screen)
    compared = run("compare", "-metric", "AE", screen, expected, "null:")
    same = compared.stderr.split()[:1] == ["0"]
    if not same:
        time.sleep(0.2)
print("SAME", same)
run("xdotool", "mousemove", "400", "240", "mousedown", "1", "mousemove", "450", "260", "mouseup", "1")
time.sleep(0.5)
p.terminate()
print("STATUS", p.wait(timeout=PATIENCE))
'''


class WindowTest(unittest.TestCase):
    def test_real_window(self):
        session = AmbrelSession()
        try:
            session.write_settings()
            expected = session.path("headless.png")
            result = session.run_script(["snap " + expected])
            self.assertEqual(result.returncode, 0, result.stderr)
            x = session.setting("/*/APP/x")
            report, err = session.run_in_xvfb(INSIDE, AMBREL, session.folder, expected)
            self.assertEqual(report.get("FOUND"), "True", err)
            self.assertEqual(report.get("SIZE"), "800 480")
            self.assertEqual(report.get("SAME"), "True")
            self.assertEqual(report.get("STATUS"), "0", err)
            self.assertNotEqual(session.setting("/*/APP/x"), x)
        finally:
            session.close()

    def test_lost_display_saves_and_ends_non_zero(self):
        session = AmbrelSession()
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x480x24", "-nolisten",
                                 "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        program = None
        errors = open(session.path("err.txt"), "w+")
        try:
            session.write_settings()
            x = session.setting("/*/APP/x")
            self.assertTrue(select.select([read_end], [], [], 30)[0], "Xvfb gave no display number")
            display = ":" + os.read(read_end, 32).decode().strip()
            env = session.env(AMBREL_CLOCK="real", DISPLAY=display, LSAN_OPTIONS="suppressions=" + XVFB_SUPPRESSIONS)
            del env["AMBREL_VIDEO"]
            program = subprocess.Popen([AMBREL], env=env, stdout=subprocess.DEVNULL, stderr=errors)

            def xdotool(*args):
                return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=60)
            self.assertTrue(xdotool("search", "--sync", "--name", "^Ambrel$").stdout.split())
            xdotool("mousemove", "400", "240", "mousedown", "1", "mousemove", "450", "260", "mouseup", "1")
            time.sleep(2)
            xvfb.kill()
            xvfb.wait()
            status = program.wait(timeout=30)
            errors.seek(0)
            text = errors.read()
            self.assertIn('The connection to the X server "%s" is lost.' % display, text)
            if LEAK_CHECKER_CRASH not in text or "detected memory leaks" in text:
                self.assertEqual(status, 2, text)
            # Saved as at SIGTERM: the view the drag moved, the odometer.
            self.assertNotEqual(session.setting("/*/APP/x"), x)
            self.assertTrue(os.path.exists(os.path.join(session.user, "odometer.xml")))
        finally:
            os.close(read_end)
            errors.close()
            for process in (program, xvfb):
                if process is not None and process.poll() is None:
                    process.kill()
                    process.wait()
            session.close()

    def test_run_script_without_display(self):
        session = AmbrelSession()
        try:
            session.write_settings()
            tree = os.path.dirname(os.path.dirname(AMBREL))
            env = session.env()
            for name in ("DISPLAY", "WAYLAND_DISPLAY", "AMBREL_VIDEO"):
                env.pop(name, None)
            done = subprocess.run(["bash", os.path.join(ROOT, "scripts", "run"), tree], env=env,
                                  capture_output=True, text=True, timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr)
            picture = os.path.join(tree, "pictures", "ambrel-map.png")
            self.assertIn("No display (DISPLAY and WAYLAND_DISPLAY are unset): running Ambrel headless once; its "
                          "first screen is in %s" % picture, done.stdout)
            subprocess.run(["pngcheck", "-q", picture], check=True)
            size = subprocess.run(["identify", "-format", "%wx%h", picture], capture_output=True, text=True,
                                  check=True).stdout
            self.assertEqual(size, "800x480")
        finally:
            session.close()

    def test_run_script_on_a_compiled_atlas(self):
        session = AmbrelSession()
        try:
            session.write_settings()
            sample_settings = open(session.settings_path(), "rb").read()
            tree = os.path.dirname(os.path.dirname(AMBREL))
            env = session.env()
            for name in ("DISPLAY", "WAYLAND_DISPLAY", "AMBREL_VIDEO"):
                env.pop(name, None)
            with tempfile.TemporaryDirectory() as work:
                # A town in Bavaria, 180 km from the sample, with two roads.
                osm = ('<?xml version="1.0"?><osm version="0.6">'
                       '<bounds minlat="47.99" minlon="10.99" maxlat="48.01" maxlon="11.02"/>'
                       '<node id="1" lat="48.0" lon="11.0"><tag k="place" v="town"/>'
                       '<tag k="name" v="Fernstadt"/></node><node id="2" lat="48.0" lon="11.01"/>'
                       '<node id="3" lat="48.005" lon="11.01"/><node id="4" lat="48.005" lon="11.0"/>'
                       '<way id="10"><nd ref="1"/><nd ref="2"/><nd ref="3"/><tag k="highway" v="secondary"/>'
                       '<tag k="name" v="Hauptstrasse"/></way><way id="11"><nd ref="3"/><nd ref="4"/>'
                       '<nd ref="1"/><tag k="highway" v="residential"/></way></osm>')
                source, atlas = os.path.join(work, "fernstadt.osm.bz2"), os.path.join(work, "fernstadt")
                with open(source, "wb") as f:
                    f.write(bz2.compress(osm.encode()))
                subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tools", "atlas", "build_atlas.py"), source,
                                atlas], check=True, capture_output=True, env=dict(env, PYTHONHASHSEED="1"))
                done = subprocess.run(["bash", os.path.join(ROOT, "scripts", "run"), tree, atlas], env=env,
                                      capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 0, done.stderr)
                # Its own per-user folder, whose settings start at Fernstadt
                # (48 N, 11 E in ms of arc); the sample's stay as they were.
                config = os.path.join(env["XDG_CONFIG_HOME"], "Ambrel", "atlases", atlas.replace("/", "_"),
                                      "Ambrel", "7.1")
                saved = subprocess.run(["xmllint", "--xpath", "concat(//APP/x, ',', //APP/y)",
                                        os.path.join(config, "settings.xml")], capture_output=True, text=True)
                self.assertEqual(saved.stdout.strip(), "39600000,172800000", saved.stderr)
                self.assertEqual(open(session.settings_path(), "rb").read(), sample_settings)
                plan = subprocess.run([AMBREL_DEV, "route", "plan", "--atlas", os.path.join(atlas, "atlas.xml"),
                                       "--style", os.path.join(atlas, "style.xml"), "48.0001,11.0005",
                                       "48.0049,11.0005"], capture_output=True, text=True)
                self.assertIn("\nroute ", "\n" + plan.stdout, plan.stderr)
                missing = subprocess.run(["bash", os.path.join(ROOT, "scripts", "run"), tree,
                                          os.path.join(work, "nothing")], env=env, capture_output=True, text=True,
                                         timeout=60)
                self.assertEqual((missing.returncode, missing.stderr.splitlines()[-1:]),
                                 (1, ["%s: not an atlas folder (no atlas.xml there); compile one with "
                                      "tools/atlas/build_atlas.py" % os.path.join(work, "nothing")]))
        finally:
            session.close()


if __name__ == "__main__":
    unittest.main()
