"""The receiver screen of the running program over two socat pairs that the
registry names COM1 and COM3, a python3 peer writing RMC and GGA sentences
into the far end of one: the automatic search on the real clock (COM1
stays silent for the receiver's 20 s, then COM3 answers; a document
without a serial speed gets none), and the manual choice with its live
test, whose position is read back against the peer's coordinates, closed
with the start's port and speed restored. Its steps serve the TMC screens'
checks too."""
import os
import re
import threading
import unittest

from ambrel_menus_test import MenuSteps, texts
from ambrel_navigation_test import SilentPort
from ambrel_session import AmbrelSession, SocketDriver, default_settings, row_point, visible_control
from driver_session import wait_for

STATUS = 1078
CLOSE, NEXT = 1006, 1008
# The main menu's page with Settings.
SETTINGS_PAGE = 2
# The peer's receiver: 47 deg 08.1234' N, 9 deg 31.5678' E, 8 satellites,
# course 90.
LATITUDE, LONGITUDE = (47, 8.1234), (9, 31.5678)
SPEEDS = ["2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200", "128000", "256000"]


def sentence(body):
    value = 0
    for c in body:
        value ^= ord(c)
    return "$%s*%02X\r\n" % (body, value)


def fix(second):
    """An RMC and a GGA sentence of the peer's receiver at 12:00:<second>."""
    time = "1200%02d" % (second % 60)
    lat = "%02d%07.4f" % LATITUDE
    lon = "%03d%07.4f" % LONGITUDE
    rmc = "GPRMC,%s,A,%s,N,%s,E,19.4,90.0,150907,," % (time, lat, lon)
    gga = "GPGGA,%s,%s,N,%s,E,1,08,1.0,400.0,M,0.0,M,," % (time, lat, lon)
    return (sentence(rmc) + sentence(gga)).encode("ascii")


def degrees(text):
    """Signed degrees of a "D M S H" coordinate text."""
    d, m, s, hemisphere = re.match(r"\D*(\d+)\D+(\d+)\D+([\d.]+)\D*([NSEW])", text).groups()
    value = int(d) + int(m) / 60 + float(s) / 3600
    return -value if hemisphere in "SW" else value


class Peer(threading.Thread):
    """Writes the peer's fix into a port's far end every 200 ms, once `gate`
    (when given) is set, until stopped."""

    def __init__(self, path, gate=None):
        super().__init__(daemon=True)
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        self.gate = gate
        self.stopped = threading.Event()

    def run(self):
        second = 0
        while not self.stopped.wait(0.2):
            if self.gate is None or self.gate.is_set():
                os.write(self.fd, fix(second))
                second += 1

    def stop(self):
        self.stopped.set()
        self.join(5)
        os.close(self.fd)


class ScreensCase(MenuSteps, unittest.TestCase):
    """A session of its own per check, driven through the menus."""

    @classmethod
    def setUpClass(cls):
        cls.texts = texts()

    def setUp(self):
        self.session = AmbrelSession()
        self.addCleanup(self.session.close)
        self.driver = None

    def start(self, settings, **env):
        self.session.write_settings(settings)
        socket_path = self.session.path("runtime/driver.sock")
        if os.path.exists(socket_path):
            os.remove(socket_path)
        self.driver = SocketDriver(self.session, **env)

    def finish(self):
        lines, status = self.driver.finish()
        self.assertEqual(status, 0, (lines, self.driver.errors[-3000:]))

    def with_ports(self):
        """COM1 and COM3 as socat pairs; answers their far ends."""
        folder = self.session.use_program_folder()
        far = {}
        with open(os.path.join(folder, "registry.ini"), "a") as f:
            f.write("[HARDWARE\\DEVICEMAP\\SERIALCOMM]\n")
            for name in ("COM1", "COM3"):
                os.makedirs(self.session.path(name))
                pair = SilentPort(self.session.path(name))
                self.addCleanup(pair.close)
                f.write("%s=%s\n" % (name, pair.a))
                far[name] = pair.b
        return far

    def peer(self, path, gate=None):
        peer = Peer(path, gate)
        peer.start()
        self.addCleanup(peer.stop)

    def text(self, control):
        window = visible_control(self.dump()["windows"], control)
        return window["text"] if window is not None else None

    def enabled(self, control):
        return visible_control(self.dump()["windows"], control)["enabled"]

    def list_with(self, keys):
        """The list view whose first rows have `keys`."""
        for info in self.dump()["lists"]:
            if [r["key"] for r in info["rows"]][:len(keys)] == keys:
                return info
        return None

    def choose(self, info, key):
        """Taps the row of `key`."""
        n = [r["key"] for r in info["rows"]].index(key) + 1
        self.send("tap %d %d" % row_point(info, n), "wait 600")

    def open_receiver(self):
        self.open_menu(SETTINGS_PAGE)
        self.tap_item(125)
        self.tap_item(124)
        self.assertEqual(self.page()["title"], self.texts[133])
        self.tap_item(126)
        self.assertEqual(self.page()["title"], self.texts[378])
        return self.list_with(["3", "6"])

    def saved(self, xpath):
        return self.session.setting(xpath)


class ReceiverSearchTest(ScreensCase):
    """The automatic search on the real clock: the silence of COM1 must pass
    in real time (a virtual jump could fire the time-out before data already
    on its way is read)."""

    def search(self, settings, live):
        """Runs the search to the receiver on port `live`, whose peer starts
        writing once the screen tries it, and stores it with Next."""
        far = self.with_ports()
        trying = threading.Event()
        self.peer(far[live], trying)
        self.start(settings, AMBREL_CLOCK="real")
        modes = self.open_receiver()
        self.choose(modes, "3")
        self.tap_control(NEXT)
        self.assertEqual(self.text(STATUS), self.texts[403] + " COM1, 4800...")
        self.assertFalse(self.enabled(NEXT))
        status = self.texts[403] + " %s, 4800..." % live
        self.assertTrue(wait_for(lambda: self.text(STATUS) == status, 30), self.text(STATUS))
        trying.set()
        self.assertTrue(wait_for(lambda: self.text(STATUS) == self.texts[404], 10), self.text(STATUS))
        self.assertTrue(self.enabled(NEXT))
        self.tap_control(NEXT)
        self.assertEqual(self.page()["title"], self.texts[133])
        self.close_all()
        self.finish()

    def test_search_goes_on_from_a_silent_port_and_keeps_the_one_that_answers(self):
        settings = default_settings().replace("<TMC><mode>none</mode></TMC>", "<TMC><mode>file</mode></TMC>")
        self.search(settings, "COM3")
        self.assertEqual(self.saved("/settings/GPS/serial/port"), "3")
        self.assertEqual(self.saved("/settings/GPS/serial/speed"), "4800")
        self.assertEqual(self.saved("/settings/GPS/mode"), "manual")
        self.assertEqual(self.saved("/settings/TMC/mode"), "file")

    def test_the_search_tries_the_port_the_tmc_receiver_held(self):
        settings = default_settings().replace("<TMC><mode>none</mode></TMC>",
                                              "<TMC><mode>opentmc</mode><device><port>1</port></device></TMC>")
        self.search(settings, "COM1")
        self.assertEqual(self.saved("/settings/GPS/serial/port"), "1")
        self.assertEqual(self.saved("/settings/TMC/mode"), "opentmc")

    def test_a_missing_speed_is_never_created(self):
        settings = default_settings().replace("<speed>4800</speed>", "")
        self.session.use_defaults(settings)
        self.search(settings, "COM1")
        self.assertEqual(self.saved("count(/settings/GPS/serial/speed)"), "0")
        self.assertEqual(self.saved("/settings/GPS/serial/port"), "1")


class ReceiverManualTest(ScreensCase):
    def test_manual_port_and_speed_with_the_live_test_then_close_restores_them(self):
        far = self.with_ports()
        self.peer(far["COM3"])
        self.start(default_settings())
        modes = self.open_receiver()
        self.choose(modes, "6")
        self.tap_control(NEXT)
        self.assertEqual(self.page()["title"], self.texts[147])
        ports = self.list_with(["COM1"])
        self.assertEqual([r["key"] for r in ports["rows"]], ["COM1", "COM3"])
        self.choose(ports, "COM3")
        self.tap_control(NEXT)
        self.assertEqual(self.page()["title"], self.texts[148])
        speeds = self.list_with(["2400"])
        self.assertEqual([r["key"] for r in speeds["rows"]], SPEEDS)
        self.choose(speeds, "9600")
        self.tap_control(NEXT)
        self.assertEqual(self.page()["title"], self.texts[149])
        self.assertTrue(wait_for(lambda: self.text(1069) == "yes", 5), self.text(STATUS))
        self.assertEqual((self.text(1071), self.text(1077)), ("8", "90"))
        self.assertEqual(self.text(STATUS), self.texts[350])
        latitude, longitude = degrees(self.text(1073)), degrees(self.text(1074))
        self.assertLess(abs(latitude - (LATITUDE[0] + LATITUDE[1] / 60)) * 3600, 0.1, self.text(1073))
        self.assertLess(abs(longitude - (LONGITUDE[0] + LONGITUDE[1] / 60)) * 3600, 0.1, self.text(1074))
        self.tap_control(CLOSE)
        self.assertEqual(self.page()["title"], self.texts[133])
        self.close_all()
        self.finish()
        self.assertEqual(self.saved("/settings/GPS/serial/port"), "1")
        self.assertEqual(self.saved("/settings/GPS/serial/speed"), "4800")
        self.assertEqual(self.saved("/settings/GPS/mode"), "manual")


if __name__ == "__main__":
    unittest.main()
