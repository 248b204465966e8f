"""A display that shows nothing is refused at once, with the way out named;
headless runs go on as before."""
import os
import time
import unittest

from driver_session import AT_ONCE, PATIENCE, dead_display
from plat_demo_session import Session

HERE = os.path.dirname(os.path.abspath(__file__))
# SDL2 keeps a D-Bus allocation to the end of the process.
SDL_LEAKS = "suppressions=" + os.path.join(HERE, "xvfb_leaks.supp")


class DeadDisplayTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.display = dead_display()

    def tearDown(self):
        self.session.close()

    def test_sdl_without_a_display_is_refused_and_headless_runs(self):
        for extra in ({}, {"SDL_VIDEODRIVER": "offscreen"}):
            with self.subTest(extra=extra):
                started = time.monotonic()
                log, status, err = self.session.run([], timeout=PATIENCE, AMBREL_VIDEO="", WAYLAND_DISPLAY="",
                                                    DISPLAY=self.display, LSAN_OPTIONS=SDL_LEAKS, **extra)
                self.assertLess(time.monotonic() - started, AT_ONCE)
                self.assertEqual(status, 1, err)
                self.assertIn('"%s"' % self.display, err)
                self.assertIn("AMBREL_VIDEO=headless", err)
                self.assertEqual(log, [])
        # No display at all (both names empty): the same refusal, unless
        # headless is asked for.
        started = time.monotonic()
        log, status, err = self.session.run([], timeout=PATIENCE, AMBREL_VIDEO="", WAYLAND_DISPLAY="", DISPLAY="",
                                            LSAN_OPTIONS=SDL_LEAKS)
        self.assertLess(time.monotonic() - started, AT_ONCE)
        self.assertEqual(status, 1, err)
        self.assertIn("AMBREL_VIDEO=headless", err)
        self.assertEqual(log, [])
        log, status, err = self.session.run([], AMBREL_VIDEO="headless", WAYLAND_DISPLAY="", DISPLAY="")
        self.assertEqual((status, log[-1:]), (0, ["DESTROY main"]), err)
        # Nothing of the refused run stays in the way: the lock is free.
        log, status, err = self.session.run([], DISPLAY=self.display)
        self.assertEqual((status, log[-1:]), (0, ["DESTROY main"]), err)


if __name__ == "__main__":
    unittest.main()
