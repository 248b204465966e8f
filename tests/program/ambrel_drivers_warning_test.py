"""The drivers' warning across starts: Next turns it off at once (the
settings document says so before the program quits) and the next start
shows no screen; close leaves it on, so the next start warns again."""
import os
import unittest

from ambrel_session import AmbrelSession, SocketDriver, find_control, centre


class DriversWarningTest(unittest.TestCase):
    def setUp(self):
        # No settings written: the first start copies the sample's default,
        # which has no "/APP/warn_drivers".
        self.session = AmbrelSession()

    def tearDown(self):
        self.session.close()

    def start(self):
        # The socket a run leaves behind would be taken for the next one's.
        socket = self.session.path("runtime/driver.sock")
        if os.path.exists(socket):
            os.remove(socket)
        driver = SocketDriver(self.session)
        self.assertEqual(driver.send("idle"), "ok")
        return driver

    def finish(self, driver):
        _, status = driver.finish()
        self.assertEqual(status, 0)

    def warning(self, dump):
        """The running screen's host and page, which must be the warning."""
        screen, = dump["screens"]
        page, = screen["pages"]
        self.assertEqual((screen["template"], page["template"], page["title"]), (101, 86, "Warning"))
        return screen

    def next_start_screens(self):
        driver = self.start()
        try:
            # Without any screen made the dump has no "screens" at all.
            return self.session.dump_now(driver, "next.json").get("screens", [])
        finally:
            self.finish(driver)

    def test_next_hides_the_warning_for_good(self):
        driver = self.start()
        try:
            self.warning(self.session.dump_now(driver))
            self.assertEqual(self.session.setting("count(/*/APP/warn_drivers)"), "0")
            self.assertEqual(driver.send("key Return"), "ok")
            self.assertEqual(self.session.dump_now(driver, "after.json")["screens"], [])
            self.assertEqual(self.session.setting("/*/APP/warn_drivers"), "no")
        finally:
            self.finish(driver)
        self.assertEqual(self.next_start_screens(), [])
        self.assertEqual(self.session.setting("/*/APP/warn_drivers"), "no")

    def test_close_keeps_the_warning(self):
        driver = self.start()
        try:
            dump = self.session.dump_now(driver)
            self.warning(dump)
            close = find_control(dump["windows"], 1006)
            self.assertTrue(close["enabled"])
            self.assertEqual(driver.send("tap %d %d" % centre(close["rect"])), "ok")
            self.assertEqual(self.session.dump_now(driver, "after.json")["screens"], [])
        finally:
            self.finish(driver)
        self.assertEqual(self.session.setting("count(/*/APP/warn_drivers)"), "0")
        screens = self.next_start_screens()
        self.assertEqual(len(screens), 1)
        self.assertEqual((screens[0]["template"], [p["title"] for p in screens[0]["pages"]]), (101, ["Warning"]))
        self.assertEqual(self.session.setting("count(/*/APP/warn_drivers)"), "0")


if __name__ == "__main__":
    unittest.main()
