"""The on-map buttons of the running program: their places against a
python3 layout of the button table, the animated mode column, the zoom
slider of map mode 1 and the zoom buttons. The column, slider and zoom
checks share one start."""
import os
import subprocess
import unittest

from ambrel_session import AMBREL_DEV, SAMPLE, AmbrelSession, SocketDriver, default_settings

MINIMISE = "<warn_drivers>no</warn_drivers><has_map_minimize>yes</has_map_minimize>"


def s(n, dpi):
    return (dpi * n + 48) // 96 * 2


def layout(w, h, dpi):
    """Every button's rectangle, column entries in their first order."""
    c = s(40, dpi)
    m = s(5, dpi)
    cols, rows = w // c, h // c
    right = w - m - c
    route = (right, 2 * (c + (dpi * 10 + 48) // 96))
    places = {"menu": (w // 2 - c, m), "zoomIn": (m, m), "zoomOut": (right, m), "zoomOnRoute": route,
              "minimize": ((w // 2 - c + m) // 2, m), "tmc": (right, c + s(10, dpi)), "centreGps": route}
    for entry, name in enumerate(("grab", "zoomMode", "poi", "navigation")):
        places[name] = (c * (cols - 2), c * (rows - 2 - entry))
    return {name: [x, y, x + (2 * c if name == "menu" else c), y + c] for name, (x, y) in places.items()}


def start_dump(test, args=(), settings=None, **env):
    """One start of the program: its dump's "application" section."""
    session = AmbrelSession()
    try:
        session.write_settings(settings)
        result = session.run_script(["dump " + session.path("dump.json")], args=args, **env)
        test.assertEqual(result.returncode, 0, result.stderr)
        return session.dump("dump.json")["application"]
    finally:
        session.close()


def corners(buttons):
    return {name: button["rect"][:2] for name, button in buttons.items()}


class OtherScreensTest(unittest.TestCase):
    def test_framed_small_and_dense(self):
        framed = start_dump(self, args=["--window_border=yes"], settings=default_settings(MINIMISE))["buttons"]
        self.assertEqual(corners(framed), {name: rect[:2] for name, rect in layout(794, 457, 96).items()})
        self.assertEqual([framed[n]["rect"][:2] for n in ("menu", "zoomOut", "minimize", "grab", "navigation")],
                         [[317, 10], [704, 10], [163, 10], [560, 240], [560, 0]])
        small = start_dump(self, args=["--window_position=0,0,640,480"])["buttons"]
        self.assertEqual([small[n]["rect"][:2] for n in ("zoomOut", "grab")], [[550, 10], [480, 320]])
        dense = start_dump(self, AMBREL_DPI="120")["buttons"]
        expected = layout(800, 480, 120)
        del expected["minimize"]
        self.assertEqual({name: b["rect"] for name, b in dense.items()}, expected)
        self.assertEqual(dense["menu"]["rect"], [300, 12, 500, 112])
        self.assertEqual([dense[n]["rect"][:2] for n in ("zoomOnRoute", "tmc", "grab", "navigation")],
                         [[688, 226], [688, 126], [600, 200], [600, -100]])


def mul_div(a, b, c):
    """a x b / c rounded half up, as the view scales its zoom steps."""
    return (a * b + c // 2) // c


def knob_y(percent, dpi=96, h=480):
    length = s(160, dpi)
    return length // 2 + h // 2 - (length * percent * 2 + 100) // 200


class WideScreenTest(unittest.TestCase):
    """One start at 800 x 480 with the minimise button: the layout, then the
    column chooses POI, then zoom mode, then the slider zooms in around a
    marked point, out to the widest view, and a drag released off the track
    is abandoned; last the zoom buttons step."""

    @classmethod
    def setUpClass(cls):
        cls.session = AmbrelSession()
        cls.session.write_settings(default_settings(MINIMISE))
        cls.driver = SocketDriver(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.close(cls.driver)

    def send(self, *lines):
        for line in lines:
            self.assertEqual(self.driver.send(line), "ok", line)
        return self.session.dump_now(self.driver)

    def shown(self, dump):
        return sorted(name for name, b in dump["application"]["buttons"].items() if b["shown"])

    def test_0_layout(self):
        buttons = self.send("idle")["application"]["buttons"]
        self.assertEqual({name: b["rect"] for name, b in buttons.items()}, layout(800, 480, 96))
        self.assertEqual(buttons["minimize"]["rect"], [165, 10, 245, 90])
        self.assertEqual(sorted(name for name, b in buttons.items() if b["shown"]),
                         ["grab", "menu", "minimize", "zoomIn", "zoomOut"])
        self.assertEqual({name: b["skin"] for name, b in buttons.items()},
                         {"menu": 102, "zoomIn": 103, "zoomOut": 104, "zoomOnRoute": 411, "minimize": 417, "tmc": 478,
                          "grab": 105, "zoomMode": 108, "poi": 107, "navigation": 106, "centreGps": 485})

    def test_1_column_chooses_poi(self):
        dump = self.send("tap 680 360")
        self.assertEqual(dump["mapScreen"]["mode"], 0)
        self.assertTrue(dump["application"]["columnOpen"])
        self.assertNotIn("zoomMode", self.shown(dump))
        for name in ("zoomMode", "poi", "navigation"):
            self.assertIn(name, self.shown(self.send("wait 100")))
        dump = self.send("tap 680 200")
        self.assertEqual(dump["mapScreen"]["mode"], 2)
        dump = self.send("wait 300")
        app = dump["application"]
        self.assertEqual(app["column"], ["poi", "zoomMode", "grab", "navigation"])
        self.assertEqual(app["buttons"]["poi"]["rect"][:2], [640, 320])
        self.assertEqual(app["buttons"]["grab"]["rect"][:2], [640, 160])
        self.assertEqual(self.shown(dump), ["menu", "minimize", "poi", "zoomIn", "zoomOut"])

    def test_2_slider(self):
        dump = self.send("tap 680 360", "wait 300", "tap 680 280", "wait 300")
        self.assertEqual(dump["mapScreen"]["mode"], 1)
        self.assertEqual(dump["application"]["column"][0], "zoomMode")
        self.assertEqual(dump["application"]["buttons"]["zoomMode"]["rect"][:2], [640, 320])
        slider = dump["mapScreen"]["slider"]
        percent = dump["mapScreen"]["percent"]
        self.assertEqual(percent, 32)
        expected = {"track": ([56, 400], 4096, [40, 188], [772, 240], 248),
                    "knob": ([24, 38], 4097, [18, 16], [790, knob_y(percent)], 0),
                    "marker": ([64, 64], 13, [32, 32], [400, 240], 0)}
        for name, (size, z, hot, anchor, mode) in expected.items():
            sprite = slider[name]
            self.assertEqual((sprite["size"], sprite["z"], sprite["hotSpot"], sprite["position"], sprite["eventMode"]),
                             (size, z, hot, anchor, mode), name)
        self.assertEqual(knob_y(32), 298)

        marker = self.send("tap 200 100")["mapScreen"]["slider"]["marker"]
        self.assertEqual(marker["anchor"], "map")
        self.assertTrue(marker["visible"])
        p = marker["position"]
        dump = self.send("down 760 300", "move 760 420")
        self.assertEqual(dump["mapScreen"]["slider"]["knob"]["position"][1], 400)
        self.assertTrue(dump["mapScreen"]["previewShown"])
        self.assertFalse(dump["mapScreen"]["slider"]["marker"]["visible"])
        dump = self.send("up 760 420")
        view = dump["mapScreen"]
        self.assertEqual((view["scale"], view["percent"], view["level"]), (666, 0, 4))
        self.assertLessEqual(max(abs(view["centre"][0] - p[0]), abs(view["centre"][1] - p[1])), 2)
        self.assertFalse(dump["application"]["buttons"]["zoomIn"]["shown"])
        self.assertTrue(view["slider"]["marker"]["visible"])

        dump = self.send("down 760 240", "move 760 80", "up 760 80")
        view = dump["mapScreen"]
        self.assertEqual((view["percent"], view["level"]), (100, 0))
        self.assertEqual(view["slider"]["knob"]["position"][1], 80)
        self.assertEqual(view["scale"], self.widest_scale())
        self.assertFalse(dump["application"]["buttons"]["zoomOut"]["shown"])

        dump = self.send("down 760 240", "move 760 120")
        self.assertEqual(dump["mapScreen"]["slider"]["knob"]["position"][1], knob_y(87))
        dump = self.send("up 300 300")
        view = dump["mapScreen"]
        self.assertEqual(view["slider"]["knob"]["position"][1], 80)
        self.assertEqual(view["scale"], self.widest_scale())
        self.assertFalse(view["previewShown"])
        marker = view["slider"]["marker"]
        self.assertEqual((marker["anchor"], marker["position"], marker["visible"]), ("screen", [400, 240], True))

    def test_3_zoom_buttons_step(self):
        widest = self.send("idle")["mapScreen"]["scale"]
        dump = self.send("tap 50 50")
        self.assertEqual(dump["mapScreen"]["scale"], mul_div(widest, 4, 7))
        self.assertTrue(dump["application"]["buttons"]["zoomOut"]["shown"])
        # Left of the slider's track, which covers the zoom-out button's right part.
        self.assertEqual(self.send("tap 720 30")["mapScreen"]["scale"], mul_div(mul_div(widest, 4, 7), 7, 4))

    def widest_scale(self):
        settings = self.session.path("oracle_settings.xml")
        with open(settings, "w") as f:
            f.write(default_settings())
        out = subprocess.run([AMBREL_DEV, "map-view", "--atlas", os.path.join(SAMPLE, "atlas.xml"), "--style",
                              os.path.join(SAMPLE, "style.xml"), "--settings", settings, "--size", "800x480",
                              "--zoom", "2", "--out", self.session.path("widest.png")],
                             check=True, capture_output=True, text=True).stdout
        return int(dict(line.split(" ", 1) for line in out.splitlines())["scale"])


if __name__ == "__main__":
    unittest.main()
