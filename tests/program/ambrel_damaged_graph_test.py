"""Find route Vaduz-Malbun in the running program over a copy of the sample
whose graph.bin has three bytes XORed at places drawn by python's
random.Random(64) (the damage that once made the search's node path grow
without bound): the message "No route could be found." (text 153), one
routing warning, naming graph.bin, nothing planned, and the program ends normally."""
import os
import random
import unittest

from ambrel_navigation_test import FIND_ROUTE, MALBUN, TEXTS, VADUZ, NavigationSession, Program, nav_settings, \
    points_file
from ambrel_session import SAMPLE


def damaged_copy(folder, seed):
    """A copy of the sample in `folder`: links to its files but for the
    documents naming its folder and the damaged graph.bin; its atlas.xml."""
    for source_folder, _, files in os.walk(SAMPLE):
        target = os.path.join(folder, os.path.relpath(source_folder, SAMPLE))
        os.makedirs(target, exist_ok=True)
        for name in files:
            source = os.path.join(source_folder, name)
            if name in ("atlas.xml", "dbs_config.xml"):
                with open(source) as f:
                    text = f.read().replace(SAMPLE, folder)
                with open(os.path.join(target, name), "w") as f:
                    f.write(text)
            elif name != "graph.bin":
                os.symlink(source, os.path.join(target, name))
    with open(os.path.join(SAMPLE, "liechtenstein", "graph.bin"), "rb") as f:
        data = bytearray(f.read())
    rng = random.Random(seed)
    for _ in range(3):
        at = rng.randrange(len(data))
        data[at] ^= rng.randrange(1, 256)
    graph = os.path.join(folder, "liechtenstein", "graph.bin")
    with open(graph, "wb") as f:
        f.write(data)
    return os.path.join(folder, "atlas.xml"), graph


class DamagedGraphTest(unittest.TestCase):
    def setUp(self):
        self.session = NavigationSession()
        self.addCleanup(self.session.close)

    def test_find_route_refuses_the_route(self):
        atlas, graph = damaged_copy(self.session.path("atlas"), 64)
        self.session.use_program_folder(atlas=atlas)
        self.session.write_settings(nav_settings())
        self.session.write_points(points_file(VADUZ, MALBUN))
        program = Program(self, self.session)
        try:
            program.menu_item(FIND_ROUTE)
            title, text = program.message()
            self.assertEqual((title, text.split("\n")[0]), (TEXTS[168], TEXTS[153]))
            program.answer()
            nav = program.nav()
            self.assertEqual((nav["mode"], nav["plannedRouteValid"], nav["highlight"]), (0, False, False))
        finally:
            self.assertEqual(program.finish(), 0)
        routing = [w for w in self.session.warnings() if w.startswith("Routing")]
        self.assertEqual(len(routing), 1, routing)
        self.assertIn(graph, routing[0])


if __name__ == "__main__":
    unittest.main()
