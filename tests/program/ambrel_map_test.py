"""The map screen of the running program: its picture against the
renderer's own (ambrel-dev map-view), the keys, panning, the
command server and the saving at exit. Each test class starts the program
once for all its checks."""
import fcntl
import os
import signal
import socket
import struct
import subprocess
import unittest

from PIL import Image, ImageChops, ImageDraw

from ambrel_session import (AMBREL_DEV, SAMPLE, SIZE, AmbrelSession, SocketDriver, default_settings, differing_pixels,
                            wait_for)

SIOCOUTQ = 0x5411


def pack_565(path, out):
    """The picture as a 16-bit display shows it: each channel cut to 5, 6
    and 5 bits and widened again by repeating its top bits."""
    image = Image.open(path).convert("RGB")
    r, g, b = image.split()
    r = r.point(lambda v: (v >> 3 << 3) | (v >> 5))
    g = g.point(lambda v: (v >> 2 << 2) | (v >> 6))
    b = b.point(lambda v: (v >> 3 << 3) | (v >> 5))
    Image.merge("RGB", (r, g, b)).save(out)


def hide_buttons(path, buttons):
    """Blackens the places of the shown on-map buttons, which lie over the
    map, in the picture."""
    image = Image.open(path).convert("RGB")
    draw = ImageDraw.Draw(image)
    for button in buttons:
        if button["shown"]:
            left, top, right, bottom = button["rect"]
            draw.rectangle((left, top, right - 1, bottom - 1), fill=(0, 0, 0))
    image.save(path)


def agreement(before, after, dx, dy):
    """The share of the after-picture's central 400 x 240 pixels within 40
    per channel of the before-picture moved by (dx, dy)."""
    w, h = SIZE
    box = (w // 4, h // 4, w // 4 + 400, h // 4 + 240)
    moved = before.crop((box[0] - dx, box[1] - dy, box[2] - dx, box[3] - dy))
    difference = ImageChops.difference(after.crop(box), moved)
    close = sum(1 for p in difference.getdata() if max(p) <= 40)
    return close / (400 * 240)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def send_command(port, command):
    """Sends one request and waits until the program has taken its bytes."""
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.sendall(("GET /%s HTTP/1.0\r\n\r\n" % command).encode())
        wait_for(lambda: struct.unpack("i", fcntl.ioctl(s.fileno(), SIOCOUTQ, b"\0\0\0\0"))[0] == 0, 5)


def assert_saved(test, session):
    """The settings as the program saves them at exit: UTF-8 with its byte
    order mark, well-formed, with the view."""
    path = session.settings_path()
    with open(path, "rb") as f:
        test.assertEqual(f.read(3), b"\xef\xbb\xbf")
    subprocess.run(["xmllint", "--noout", path], check=True)
    for key in ("x", "y", "zoom"):
        test.assertNotEqual(session.setting("/*/APP/" + key), "", key)


class KeyBindingsTest(unittest.TestCase):
    """Bindings with a key bound twice, an unknown action and a key that is
    no number; zooming in by a key is saved at exit."""

    BINDINGS = [("38", "ZoomIn"), ("38", "ZoomOut"), ("40", "ZoomOut"), ("37", "MoveLeft"), ("39", "Nope"),
                ("x", "ZoomIn")]

    def test_bindings_and_saved_zoom(self):
        session = AmbrelSession()
        try:
            entries = "".join("<virtualKeyBinding><vkCode>%s</vkCode><action>%s</action></virtualKeyBinding>" % b
                              for b in self.BINDINGS)
            text = default_settings()
            start = text.index("<virtualKeyBinding>")
            end = text.index("</APP>")
            # The drivers' warning would wait for an answer before the bindings load.
            session.write_settings(text[:start] + entries + "<warn_drivers>no</warn_drivers>" + text[end:])
            driver = SocketDriver(session)
            try:
                dump = session.dump_now(driver)
                self.assertEqual(dump["application"]["keyBindings"], [[0, 1], [37, 5], [38, 1], [40, 2]])
                self.assertEqual(driver.send("key 38"), "ok")
                self.assertEqual(session.dump_now(driver)["mapScreen"]["scale"], 2286)
            finally:
                _, status = driver.finish()
            self.assertEqual(status, 0)
            self.assertEqual([w for w in session.warnings() if w.startswith("Attempt")],
                             ["Attempt to bind virtual key more then once (38 ZoomOut)."])
            assert_saved(self, session)
            self.assertEqual(session.setting("/*/APP/zoom"), "2286")
        finally:
            session.close()


class HardwareKeysTest(unittest.TestCase):
    """"/APP/thread_kbd" "yes": the fourth hardware event is the up arrow,
    bound to MoveUp."""

    def test_hardware_up_key_moves_the_map(self):
        session = AmbrelSession()
        try:
            session.write_settings(default_settings("<warn_drivers>no</warn_drivers><thread_kbd>yes</thread_kbd>"))
            driver = SocketDriver(session, AMBREL_CLOCK="real")
            try:
                start = session.dump_now(driver)["mapScreen"]["centre"]
                fd = os.open(session.path("runtime/KBD_FUNC_APP4"), os.O_WRONLY | os.O_NONBLOCK)
                try:
                    os.write(fd, b"x")
                finally:
                    os.close(fd)
                self.assertTrue(wait_for(lambda: session.dump_now(driver)["mapScreen"]["centre"] != start, 5))
                moved = session.dump_now(driver)["mapScreen"]["centre"]
                self.assertEqual(moved[0], start[0])
            finally:
                _, status = driver.finish()
            self.assertEqual(status, 0)
        finally:
            session.close()


class MapScreenTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = AmbrelSession()
        cls.session.write_settings()
        cls.port = free_port()
        cls.driver = SocketDriver(cls.session, ["--tcpserver=%d" % cls.port])
        cls.finished = None

    @classmethod
    def tearDownClass(cls):
        if cls.finished is None:
            cls.driver.finish()
        cls.session.close()

    def snap(self, name):
        path = self.session.path(name)
        self.assertEqual(self.driver.send("snap " + path), "ok")
        return path

    def map_state(self):
        return self.session.dump_now(self.driver)["mapScreen"]

    def test_1_picture_is_the_renderers(self):
        picture = self.snap("start.png")
        oracle = self.session.path("oracle.png")
        settings = self.session.path("oracle_settings.xml")
        with open(settings, "w") as f:
            f.write(default_settings())
        subprocess.run([AMBREL_DEV, "map-view", "--atlas", os.path.join(SAMPLE, "atlas.xml"), "--style",
                        os.path.join(SAMPLE, "style.xml"), "--settings", settings, "--size", "%dx%d" % SIZE,
                        "--out", oracle], check=True, capture_output=True)
        packed = self.session.path("oracle565.png")
        pack_565(oracle, packed)
        buttons = self.session.dump_now(self.driver)["application"]["buttons"].values()
        hide_buttons(picture, buttons)
        hide_buttons(packed, buttons)
        self.assertEqual(differing_pixels(packed, picture), 0)

    def test_2_pan(self):
        session, driver = self.session, self.driver
        before = self.snap("before.png")
        centre = self.map_state()["centre"]
        # A drag that ends outside the window is cancelled: nothing moves.
        for line in ("down 400 240", "move 450 260", "up 820 260"):
            self.assertEqual(driver.send(line), "ok")
        dump = session.dump_now(driver)
        self.assertIsNone(session.map_sprite(dump)["secondCopy"])
        self.assertFalse(dump["mapScreen"]["dragged"])
        self.assertEqual(dump["mapScreen"]["centre"], centre)
        # Past the window's left edge the captured drag goes on (x < 0).
        for line in ("down 100 240", "move -20 240"):
            self.assertEqual(driver.send(line), "ok")
        self.assertEqual(session.map_sprite(session.dump_now(driver))["secondCopy"], [-120, 0])
        self.assertEqual(driver.send("up -20 240"), "ok")
        self.assertEqual(session.dump_now(driver)["mapScreen"]["centre"], centre)
        # A press at (0, 0) is no press.
        for line in ("down 0 0", "move 50 20", "up 50 20"):
            self.assertEqual(driver.send(line), "ok")
        self.assertEqual(differing_pixels(before, self.snap("after_origin.png")), 0)

        self.assertEqual(driver.send("down 400 240"), "ok")
        self.assertEqual(driver.send("move 450 260"), "ok")
        dump = session.dump_now(driver)
        self.assertEqual(session.map_sprite(dump)["secondCopy"], [50, 20])
        self.assertTrue(dump["mapScreen"]["dragged"])
        self.assertEqual(driver.send("up 450 260"), "ok")
        dump = session.dump_now(driver)
        self.assertIsNone(session.map_sprite(dump)["secondCopy"])
        first = Image.open(before).convert("RGB")
        after = Image.open(self.snap("after.png")).convert("RGB")
        best = max(agreement(first, after, 50 + dx, 20 + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        self.assertGreaterEqual(best, 0.95)
        self.assertLess(agreement(first, after, 0, 0), best)

        centre = self.map_state()["centre"]
        self.assertEqual(driver.send("tap 400 240"), "ok")
        moved = self.map_state()["centre"]
        self.assertLess(abs(moved[0] - centre[0]), 100)
        self.assertLess(abs(moved[1] - centre[1]), 100)

    def test_3_keys(self):
        driver = self.driver
        start = self.map_state()
        self.assertEqual(driver.send("key 37"), "ok")
        moved = self.map_state()
        self.assertLess(moved["centre"][0], start["centre"][0])
        self.assertEqual(moved["centre"][1], start["centre"][1])
        scale = moved["scale"]
        for _ in range(2):
            self.assertEqual(driver.send("key 79"), "ok")
        self.assertEqual(self.map_state()["scale"], scale * 7 // 4 * 7 // 4)
        # Enter opens the main menu; its close button takes it away again.
        self.assertEqual(driver.send("key 13"), "ok")
        dump = self.session.dump_now(driver)
        self.assertTrue(dump["application"]["menuOpen"])
        self.assertEqual(dump["screens"][0]["pages"][0]["title"], "Main menu 1/3")
        self.assertEqual(driver.send("tap 400 455"), "ok")
        self.assertFalse(self.session.dump_now(driver)["application"]["menuOpen"])

    def test_4_commands(self):
        for command in ("destination=91;0", "dest=1;2", "destination=51.5;-0.5"):
            send_command(self.port, command)
            self.assertEqual(self.driver.send("wait 5000"), "ok")
        texts = [w for w in self.session.warnings() if w.startswith("applyCommand")]
        # The sample has no road near London: refused before anything changes.
        self.assertEqual(texts, ["applyCommand - destination refused: 'destination=91;0 '",
                                 "applyCommand - command ignored: 'dest=1;2 '",
                                 "applyCommand - destination refused, no road near it: 'destination=51.5;-0.5 '"])

    def test_5_terminate_saves(self):
        centre = self.map_state()["centre"]
        type(self).finished = True
        self.driver.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.driver.process.wait(timeout=20), 0)
        self.driver.sock.close()
        assert_saved(self, self.session)
        self.assertEqual(self.session.setting("/*/APP/x"), str(centre[0]))
        self.assertEqual(self.session.setting("/*/APP/y"), str(centre[1]))


if __name__ == "__main__":
    unittest.main()
