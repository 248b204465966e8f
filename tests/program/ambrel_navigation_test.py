"""The navigation controller in the running program: routing points from
the last run's file, the map's navigation menu and the command server; Find
route against the sample's road graph (items joined end to start over
`ambrel-dev mef dump`, the length against osm_graph.py's shortest car
distance), its failures, the route menu, navigating with its route overview
and paused automatic zoom, the avoided roads and the "/NAV" settings.

Where navigation starts, the registry maps COM1 to one end of a silent socat
pair, so connecting the GPS succeeds."""
import json
import math
import os
import signal
import socket
import subprocess
import unittest

from ambrel_session import (AMBREL_DEV, SAMPLE, SIZE, AmbrelSession, SocketDriver, centre, default_settings,
                            find_control, wait_for)

HERE = os.path.dirname(os.path.abspath(__file__))
OSM_GRAPH = os.path.join(HERE, "..", "atlas", "osm_graph.py")
OSM = os.environ.get("AMBREL_SAMPLE_OSM", "")
# Vaduz (OSM node 6252) and Malbun (node 35587), as lat, lon in ms of arc.
VADUZ = (169699872, 34281198)
MALBUN = (169570409, 34592175)
RADIUS = 6380935.276
MAS = math.pi / 180 / 3600000
MESSAGE_TEXT = 1078
CLOSE = 1006
NEXT = 1008
FIRST_ITEM = 1048
# Main menu items (six a page).
FIND_ROUTE, NAVIGATE, ROUTE, GPS_TRACKING = 1, 2, 3, 7
# Route menu items.
HIDE_ROUTE, SHOW_ROUTE = 3, 4
# Navigation menu items.
SET_DEPARTURE, ROAD_TOOL = 1, 4


def points_file(departure=None, destination=None):
    def point(name, at):
        return "<%s><lat>%d</lat><lon>%d</lon></%s>" % (name, at[0], at[1], name) if at else ""
    return ('<?xml version="1.0" encoding="utf-8"?>\n<routing_points><default_set>%s%s</default_set>'
            "</routing_points>\n" % (point("departure", departure), point("destination", destination)))


def nav_settings(nav="", app="<warn_drivers>no</warn_drivers>"):
    """The sample's settings with the /NAV children replaced by `nav` when
    given, else with the shortest route type."""
    # The checks start with the car not centred.
    text = default_settings(app).replace("<gpspositioncentered>yes</gpspositioncentered>",
                                         "<gpspositioncentered>no</gpspositioncentered>")
    start, end = text.index("<NAV>") + 5, text.index("</NAV>")
    body = nav or text[start:end].replace("<mode>fastest</mode>", "<mode>shortest</mode>")
    return text[:start] + body + text[end:]


class SilentPort:
    """A socat pair whose end A stands for COM1; nothing is ever sent."""

    def __init__(self, folder):
        self.a, self.b = os.path.join(folder, "com_a"), os.path.join(folder, "com_b")
        self.socat = subprocess.Popen(["socat", "PTY,raw,echo=0,link=" + self.a, "PTY,raw,echo=0,link=" + self.b],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(self.a) and os.path.exists(self.b), 10)

    def close(self):
        self.socat.send_signal(signal.SIGTERM)
        try:
            self.socat.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.socat.kill()


class NavigationSession(AmbrelSession):
    def __init__(self, with_port=False):
        super().__init__()
        self.port = None
        if with_port:
            self.port = SilentPort(self.folder)
            folder = self.use_program_folder()
            with open(os.path.join(folder, "registry.ini"), "a") as f:
                f.write("[HARDWARE\\DEVICEMAP\\SERIALCOMM]\nCOM1=%s\n" % self.port.a)

    def close(self):
        if self.port:
            self.port.close()
        super().close()

    def points_path(self):
        return os.path.join(self.user, "last_pts.nn2.xml")

    def write_points(self, text):
        os.makedirs(self.user, exist_ok=True)
        with open(self.points_path(), "w") as f:
            f.write(text)

    def xpath(self, path, expression):
        return subprocess.run(["xmllint", "--xpath", expression, path], capture_output=True,
                              text=True).stdout.rstrip("\n")

    def start(self, *args):
        socket_path = self.path("runtime/driver.sock")
        if os.path.exists(socket_path):
            os.remove(socket_path)
        return SocketDriver(self, list(args))


class Program:
    """One run: the driver and the steps the checks take."""

    def __init__(self, test, session, *args):
        self.test, self.session = test, session
        self.driver = session.start(*args)
        self.count = 0

    def send(self, line):
        self.test.assertEqual(self.driver.send(line), "ok", line)

    def dump(self):
        self.count += 1
        return self.session.dump_now(self.driver, "dump%d.json" % self.count)

    def nav(self):
        return self.dump()["navigation"]

    def tap_control(self, control):
        window = find_control(self.dump()["windows"], control)
        self.test.assertIsNotNone(window, control)
        self.send("tap %d %d" % centre(window["rect"]))

    def menu_item(self, index):
        """Opens the main menu and chooses its item `index` (while
        navigating, a tap on the map shows the menu button first)."""
        if self.dump()["application"]["buttonsHidden"]:
            self.send("tap 400 300")
        self.send("tap %d %d" % centre(self.dump()["application"]["buttons"]["menu"]["rect"]))
        for _ in range(index // 6):
            self.tap_control(NEXT)
        self.tap_control(FIRST_ITEM + index % 6)

    def message(self):
        """(title, text) of the message screen on top, or None."""
        dump = self.dump()
        screens = dump.get("screens", [])
        if not screens or screens[-1]["pages"][0]["template"] != 86:
            return None
        return screens[-1]["pages"][0]["title"], find_control(dump["windows"], MESSAGE_TEXT)["text"]

    def answer(self):
        self.send("key Return")

    def feed_fix(self, port, pairs, index, wait_ms):
        """Writes fix `index` of `pairs` (fix_pairs) to the receiver's `port`,
        waits (bounded) until the program has it, then `wait_ms` on its
        clock."""
        os.write(port, pairs[index])
        time = pairs[index].split(b",")[1][:6].decode()
        shown = "%s:%s:%s" % (time[:2], time[2:4], time[4:6])
        self.test.assertTrue(wait_for(lambda: self.dump()["gps"]["fix"]["time"] == shown, 10), index)
        self.send("wait %d" % wait_ms)

    def screens(self):
        return self.dump().get("screens", [])

    def finish(self):
        _, status = self.driver.finish()
        return status


def fix_pairs(log):
    """The fixes of the NMEA `log`, each its two sentences as bytes."""
    with open(log, "rb") as f:
        lines = f.read().splitlines(keepends=True)
    return [lines[i] + lines[i + 1] for i in range(0, len(lines) - 1, 2)]


def strings():
    texts = {}
    with open(os.path.join(os.path.dirname(os.environ["AMBREL"]), "localisation.strings"), encoding="utf-8") as f:
        for line in f.read().split("\n")[1:]:
            if line and not line.startswith("#"):
                ident, _, text = line.partition("\t")
                texts[int(ident)] = text.replace("\\n", "\n")
    return texts


TEXTS = strings()


def road_geometry():
    """The road edges of the sample by (parcel, edge): their points."""
    out = subprocess.run([AMBREL_DEV, "mef", "dump", os.path.join(SAMPLE, "liechtenstein", "cat001.mef")],
                         capture_output=True, text=True, check=True).stdout
    roads, plot = {}, None
    for line in out.splitlines():
        words = line.split()
        if words[:1] == ["plot"] and "box" in words:
            plot = int(words[1])
        elif words[:1] == ["entity"]:
            points = [tuple(map(int, p.split(","))) for p in words[words.index("points") + 1:]]
            roads[(plot, int(words[1]))] = points
    return roads


def in_view(point, map_screen):
    """Whether the point (x, y ms of arc) lies in the 800 x 480 map view of
    the Miller plane at the screen's centre and scale (metres per 1000 px)."""
    def miller(x, y):
        return x * MAS * RADIUS, math.log(math.tan(0.4 * y * MAS + math.pi / 4)) * 7976169.095
    cx, cy = miller(*map_screen["centre"])
    px, py = miller(*point)
    per_pixel = map_screen["scale"] / 1000
    return abs(px - cx) / per_pixel <= SIZE[0] / 2 and abs(py - cy) / per_pixel <= SIZE[1] / 2


class VaduzMalbunCase(unittest.TestCase):
    """Tests that share one session holding the Vaduz to Malbun points and,
    once a test starts it, one program (`program`)."""

    program = None

    @classmethod
    def start_session(cls, nav, with_port=False):
        cls.session = NavigationSession(with_port=with_port)
        cls.session.write_settings(nav_settings(nav))
        cls.session.write_points(points_file(VADUZ, MALBUN))

    @classmethod
    def tearDownClass(cls):
        if cls.program:
            cls.program.finish()
        cls.session.close()


class FindRouteTest(VaduzMalbunCase):
    """Vaduz to Malbun, shortest: found, drawn, hidden and shown again by
    the route menu, then followed; the default set across a restart, and a
    navigate-to from the command server."""

    @classmethod
    def setUpClass(cls):
        cls.start_session(
            "<autozoom>yes</autozoom><vehicle_type>car</vehicle_type><mode>shortest</mode><view3d>yes</view3d>",
            with_port=True)
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            cls.tcp = s.getsockname()[1]

    def run_program(self):
        if FindRouteTest.program is None:
            FindRouteTest.program = Program(self, self.session, "--tcpserver=127.0.0.1:%d" % self.tcp)
        return FindRouteTest.program

    def test_1_find_route(self):
        program = self.run_program()
        nav = program.nav()
        self.assertEqual([(p["type"], p["x"], p["y"]) for p in nav["routingPoints"]],
                         [("departure", VADUZ[1], VADUZ[0]), ("destination", MALBUN[1], MALBUN[0])])
        self.assertEqual((nav["routeType"], nav["vehicle"]), (0, 0))
        program.menu_item(FIND_ROUTE)
        self.assertIsNone(program.message())
        nav = program.nav()
        self.assertEqual((nav["mode"], nav["plannedRouteValid"], nav["highlight"]), (0, True, True))
        # Each item's travelled end is the next one's start (direction 1
        # runs the edge backwards); the first and last cover part of theirs.
        roads = road_geometry()
        items = nav["route"]
        self.assertGreater(len(items), 2)
        for a, b in zip(items, items[1:]):
            first = roads[(a["parcel"], a["edge"])]
            second = roads[(b["parcel"], b["edge"])]
            end = first[0] if a["direction"] else first[-1]
            start = second[-1] if b["direction"] else second[0]
            self.assertEqual(end, start, (a, b))
        oracle = subprocess.run(["/usr/bin/python3", OSM_GRAPH, OSM, "6252", "35587"], capture_output=True,
                                text=True, check=True, cwd=os.path.dirname(OSM_GRAPH)).stdout.split()[0]
        metres = sum(item["length"] for item in items)
        self.assertLess(abs(metres - int(oracle) / 10), int(oracle) / 1000, (metres, oracle))

    def test_2_route_menu_hides_and_shows(self):
        program = self.run_program()
        program.menu_item(ROUTE)
        program.tap_control(FIRST_ITEM + HIDE_ROUTE)
        self.assertEqual(program.screens(), [])
        self.assertFalse(program.nav()["highlight"])
        program.menu_item(ROUTE)
        program.tap_control(FIRST_ITEM + SHOW_ROUTE)
        self.assertEqual(program.screens(), [])
        nav = program.nav()
        self.assertTrue(nav["highlight"])
        self.assertTrue(nav["plannedRouteValid"])

    def test_3_navigating_view(self):
        program = self.run_program()
        program.menu_item(NAVIGATE)
        dump = program.dump()
        nav = dump["navigation"]
        self.assertEqual((nav["mode"], nav["navigating"], nav["view3d"], nav["autoZoom"]), (2, True, True, True))
        self.assertEqual({key: dump["gps"][key] for key in ("state", "centred", "rotate")},
                         {"state": 1, "centred": True, "rotate": True})
        self.assertTrue(dump["application"]["buttonsHidden"])
        program.menu_item(GPS_TRACKING)
        program.tap_control(CLOSE)
        self.assertEqual(program.dump()["gps"]["state"], 0)
        # A tap shows the buttons; a zoom pauses the automatic zoom 20 s.
        program.send("tap 400 300")
        program.send("tap %d %d" % centre(program.dump()["application"]["buttons"]["zoomIn"]["rect"]))
        self.assertFalse(program.nav()["autoZoom"])
        program.send("wait 19000")
        self.assertFalse(program.nav()["autoZoom"])
        program.send("wait 2000")
        self.assertTrue(program.nav()["autoZoom"])
        # The route button: the whole route, every switch off; again: back.
        program.send("tap 400 300")
        program.send("tap %d %d" % centre(program.dump()["application"]["buttons"]["zoomOnRoute"]["rect"]))
        dump = program.dump()
        self.assertEqual((dump["navigation"]["autoZoom"], dump["navigation"]["view3d"]), (False, False))
        self.assertEqual((dump["gps"]["centred"], dump["gps"]["rotate"]), (False, False))
        for point in dump["navigation"]["routingPoints"]:
            self.assertTrue(in_view((point["x"], point["y"]), dump["mapScreen"]), point)
        program.send("tap %d %d" % centre(dump["application"]["buttons"]["zoomOnRoute"]["rect"]))
        dump = program.dump()
        self.assertEqual((dump["navigation"]["autoZoom"], dump["navigation"]["view3d"]), (True, True))
        self.assertEqual((dump["gps"]["centred"], dump["gps"]["rotate"]), (True, True))
        program.menu_item(NAVIGATE)
        program.tap_control(CLOSE)
        self.assertEqual(program.nav()["mode"], 0)

    def test_4_default_set_across_a_restart(self):
        program = self.run_program()
        self.assertEqual(program.finish(), 0)
        FindRouteTest.program = None
        path = self.session.points_path()
        self.assertEqual(self.session.xpath(path, "string(/routing_points/default_set/destination/lat)"),
                         str(MALBUN[0]))
        program = self.run_program()
        self.assertEqual([p["type"] for p in program.nav()["routingPoints"]], ["departure", "destination"])

    def test_5_navigate_to_from_the_command_server(self):
        program = self.run_program()
        with socket.create_connection(("127.0.0.1", self.tcp), timeout=5) as s:
            s.sendall(b"GET /destination=47.102891;9.608938 HTTP/1.0\r\n\r\n")
            # The server polls its sockets on the program's (virtual) clock.
            self.assertTrue(wait_for(lambda: program.send("wait 100") or program.nav()["mode"] == 2, 5))
        dump = program.dump()
        nav = dump["navigation"]
        # Degrees times 3,600,000, truncated.
        self.assertEqual([(p["type"], p["x"], p["y"]) for p in nav["routingPoints"]],
                         [("destination", int(9.608938 * 3600000), int(47.102891 * 3600000))])
        self.assertEqual((nav["navigating"], dump["gps"]["state"]), (True, 1))
        self.assertTrue(dump["application"]["buttonsHidden"])
        path = self.session.points_path()
        self.assertEqual(self.session.xpath(path, "count(/routing_points/default_set/*)"), "1")
        self.assertEqual(self.session.xpath(path, "string(/routing_points/default_set/destination/lon)"),
                         str(int(9.608938 * 3600000)))
        program.menu_item(NAVIGATE)
        program.tap_control(CLOSE)
        dump = program.dump()
        self.assertEqual(dump["navigation"]["mode"], 0)
        self.assertFalse(dump["application"]["buttonsHidden"])
        self.assertEqual((dump["gps"]["centred"], dump["gps"]["rotate"]), (False, False))

    def test_6_a_destination_no_road_is_near_is_refused_before_anything_changes(self):
        program = self.run_program()
        points = [(p["type"], p["x"], p["y"]) for p in program.nav()["routingPoints"]]
        saved = self.session.xpath(self.session.points_path(), "string(/routing_points/default_set/destination/lon)")
        with socket.create_connection(("127.0.0.1", self.tcp), timeout=5) as s:
            s.sendall(b"GET /destination=-90;-180 HTTP/1.0\r\n\r\n")
            s.settimeout(0.05)
            reply = []

            def closed():
                # The server polls its sockets on the program's clock.
                program.send("wait 100")
                try:
                    chunk = s.recv(256)
                except socket.timeout:
                    return False
                reply.append(chunk)
                return not chunk
            self.assertTrue(wait_for(closed, 10))
        self.assertEqual(b"".join(reply), b"HTTP/1.0 422 Unprocessable Entity\r\n\r\n")
        self.assertIsNone(program.message())
        self.assertEqual([(p["type"], p["x"], p["y"]) for p in program.nav()["routingPoints"]], points)
        self.assertEqual(self.session.xpath(self.session.points_path(),
                                            "string(/routing_points/default_set/destination/lon)"), saved)
        # The next request, its lines ending with LF alone, is served by the
        # next accepting tick.
        with socket.create_connection(("127.0.0.1", self.tcp), timeout=5) as s:
            s.sendall(b"GET /destination=%.6f;%.6f HTTP/1.0\n\n" % (VADUZ[0] / 3600000, VADUZ[1] / 3600000))
            self.assertTrue(wait_for(lambda: program.send("wait 100") or
                                     [(p["type"], p["x"], p["y"]) for p in program.nav()["routingPoints"]] != points,
                                     10))
        program.menu_item(NAVIGATE)
        program.tap_control(CLOSE)


def flat(point):
    """A point (x, y ms of arc) in metres on the plane flat at Vaduz."""
    return point[0] * MAS * RADIUS * math.cos(VADUZ[0] * MAS), point[1] * MAS * RADIUS


def to_segment(p, a, b):
    """Metres from p to the segment a b of the flat plane."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = 0 if dx == dy == 0 else max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy)))
    return math.hypot(a[0] + t * dx - p[0], a[1] + t * dy - p[1])


def isolated_destination():
    """The middle of a road edge of graph.json that no path joins to the
    junction nearest Vaduz, farthest (and at least 60 m) from every road of
    the other parts of the graph (roads taken as straight lines between
    their junctions), as lat, lon."""
    import networkx as nx
    with open(os.path.join(SAMPLE, "graph.json")) as f:
        graph = json.load(f)
    junctions = graph["junctions"]
    roads = nx.Graph()
    roads.add_edges_from((e["from"], e["to"]) for e in graph["edges"])
    vaduz = flat((VADUZ[1], VADUZ[0]))
    start = min(range(len(junctions)), key=lambda j: math.dist(flat(junctions[j]), vaduz))
    reached = nx.node_connected_component(roads, start)
    best = (0, None)
    for edge in graph["edges"]:
        if edge["from"] in reached:
            continue
        a, b = junctions[edge["from"]], junctions[edge["to"]]
        middle = ((a[0] + b[0]) // 2, (a[1] + b[1]) // 2)
        part = nx.node_connected_component(roads, edge["from"])
        clearance = min(to_segment(flat(middle), flat(junctions[o["from"]]), flat(junctions[o["to"]]))
                        for o in graph["edges"] if o["from"] not in part)
        best = max(best, (clearance, middle))
    assert best[0] >= 60, best
    return best[1][1], best[1][0]


def avoidable_item(items, roads):
    """The route item about 1 km from the start whose road's middle lies
    60 m or more from every other road: (item, middle point)."""
    flat_roads = {key: [flat(p) for p in points] for key, points in roads.items()}
    walked, candidates = 0, []
    for item in items[1:-1]:
        walked += item["length"]
        candidates.append((abs(walked - 1000), item))
    for _, item in sorted(candidates, key=lambda c: c[0]):
        key = (item["parcel"], item["edge"])
        points = roads[key]
        middle = points[len(points) // 2] if len(points) > 2 else tuple((a + b) // 2 for a, b in zip(*points))
        here = flat(middle)
        clearance = min(to_segment(here, a, b) for other, line in flat_roads.items() if other != key
                        for a, b in zip(line, line[1:]))
        if clearance >= 60:
            return item, middle
    raise AssertionError("no road to avoid")


class AvoidedRoadsTest(unittest.TestCase):
    """The navigation menu's road tool at the map's centre avoids a road of
    the route (Find route goes round it), the avoided road outlives a
    restart, and allowing it again removes the file."""

    def setUp(self):
        self.session = NavigationSession()
        self.session.write_points(points_file(VADUZ, MALBUN))

    def tearDown(self):
        self.session.close()

    def start_at(self, view):
        """A run whose map is centred on `view` (x, y) at 1 m a pixel: the
        exit saves the view, so each start sets it again."""
        app = "<warn_drivers>no</warn_drivers>"
        text = nav_settings(app=app)
        if view:
            start, end = text.index("<APP>") + 5, text.index("<unitsystem>")
            text = text[:start] + "<x>%d</x><y>%d</y><zoom>1000</zoom>" % view + text[end:]
        self.session.write_settings(text)
        return Program(self, self.session)

    def navigation_menu_item(self, program, item):
        """A tap at the map's centre in navigation mode (chosen from the
        column when it is not the mode yet), then the menu's `item`: the
        text it showed."""
        if program.dump()["mapScreen"]["mode"] != 3:
            program.send("tap %d %d" % centre(program.dump()["application"]["buttons"]["grab"]["rect"]))
            program.send("wait 300")
            program.send("tap %d %d" % centre(program.dump()["application"]["buttons"]["navigation"]["rect"]))
            program.send("wait 300")
        program.send("tap 400 240")
        menu, = program.screens()
        text = menu["pages"][0]["items"][item]["text"]
        program.tap_control(FIRST_ITEM + item)
        self.assertEqual(program.screens(), [])
        return text

    def road_tool(self, program):
        return self.navigation_menu_item(program, ROAD_TOOL)

    def test_avoid_and_allow_a_road(self):
        program = self.start_at(None)
        program.menu_item(FIND_ROUTE)
        items = program.nav()["route"]
        self.assertEqual(program.finish(), 0)
        item, middle = avoidable_item(items, road_geometry())
        element = "switzerland_ta,%d,%d" % (item["parcel"], item["edge"])

        program = self.start_at(middle)
        self.assertEqual(self.road_tool(program), TEXTS[360])
        self.assertEqual([a["id"] for a in program.nav()["avoided"]], [element])
        program.menu_item(FIND_ROUTE)
        self.assertIsNone(program.message())
        detour = program.nav()["route"]
        self.assertNotIn((item["parcel"], item["edge"]), [(i["parcel"], i["edge"]) for i in detour])
        self.assertGreater(sum(i["length"] for i in detour), sum(i["length"] for i in items))
        self.assertEqual(program.finish(), 0)
        links = os.path.join(self.session.user, "disabled_links.xml")
        self.assertEqual(self.session.xpath(links, "count(/disabled_links/link)"), "1")
        self.assertEqual(self.session.xpath(links, "string(/disabled_links/link/id)"), element)

        program = self.start_at(middle)
        self.assertEqual([a["id"] for a in program.nav()["avoided"]], [element])
        self.assertEqual(self.road_tool(program), TEXTS[395])
        self.assertEqual(program.nav()["avoided"], [])
        # The same tap makes the departure there.
        self.navigation_menu_item(program, SET_DEPARTURE)
        departure = program.nav()["routingPoints"][0]
        self.assertEqual(departure["type"], "departure")
        self.assertLess(abs(departure["x"] - middle[0]) + abs(departure["y"] - middle[1]), 100)
        self.assertEqual(self.session.xpath(self.session.points_path(),
                                            "string(/routing_points/default_set/departure/lon)"), str(departure["x"]))
        self.assertEqual(program.finish(), 0)
        self.assertFalse(os.path.exists(links))


class FailuresTest(unittest.TestCase):
    """Find route and Navigate without a departure, without a destination,
    and to a road no path reaches: message 168 with the reason; nothing
    planned."""

    def setUp(self):
        self.session = NavigationSession()
        self.session.write_settings(nav_settings())

    def tearDown(self):
        self.session.close()

    def run_with(self, points, steps):
        self.session.write_points(points)
        program = Program(self, self.session)
        try:
            for item, text in steps:
                program.menu_item(item)
                self.assertEqual(program.message(), (TEXTS[168], text))
                program.answer()
                if item == NAVIGATE:
                    program.tap_control(CLOSE)
                self.assertEqual(program.screens(), [])
                nav = program.nav()
                self.assertEqual((nav["mode"], nav["plannedRouteValid"], nav["highlight"]), (0, False, False))
        finally:
            self.assertEqual(program.finish(), 0)

    def test_only_a_destination(self):
        self.run_with(points_file(None, MALBUN), [(FIND_ROUTE, TEXTS[163])])

    def test_only_a_departure(self):
        self.run_with(points_file(VADUZ, None), [(FIND_ROUTE, TEXTS[151]), (NAVIGATE, TEXTS[151])])

    def test_a_destination_no_road_reaches(self):
        self.run_with(points_file(VADUZ, isolated_destination()), [(FIND_ROUTE, TEXTS[153] + "\n" + TEXTS[372])])


class SettingsTest(unittest.TestCase):
    """The "/NAV" keys: a pedestrian whatever the vehicle (written back as
    "truck" and "pedestrian"), the automatic-zoom limit, and a start that
    ends without a required key."""

    def setUp(self):
        self.session = NavigationSession()

    def tearDown(self):
        self.session.close()

    def nav_of(self, nav):
        self.session.write_settings(nav_settings(nav))
        program = Program(self, self.session)
        try:
            return program.nav()
        finally:
            self.assertEqual(program.finish(), 0)

    def test_pedestrian_and_limits(self):
        car = "<autozoom>no</autozoom><vehicle_type>car</vehicle_type>"
        nav = self.nav_of(car + "<mode>pedestrian</mode><max_zoom>maximum</max_zoom>")
        self.assertEqual((nav["routeType"], nav["vehicle"], nav["autoZoom"], nav["autoZoomLimit"]),
                         (0, 2, False, 2147483647))
        self.assertEqual(self.session.setting("/*/NAV/vehicle_type"), "truck")
        self.assertEqual(self.session.setting("/*/NAV/mode"), "pedestrian")
        for text, limit in (("minimum", 0), ("2.5", 2500)):
            nav = self.nav_of(car + "<mode>fastest</mode><max_zoom>%s</max_zoom>" % text)
            self.assertEqual((nav["routeType"], nav["vehicle"], nav["autoZoomLimit"]), (1, 0, limit), text)

    def test_a_missing_required_key_ends_the_start_naming_it(self):
        # Missing from the defaults too, so that the start cannot add it.
        settings = nav_settings("<vehicle_type>car</vehicle_type><mode>fastest</mode>")
        self.session.use_defaults(settings)
        self.session.write_settings(settings)
        result = self.session.run_script(["dump " + self.session.path("m.json"), "key Return"])
        self.assertEqual(result.returncode, 255)
        message = find_control(self.session.dump("m.json")["windows"], MESSAGE_TEXT)["text"]
        self.assertIn("\n" + TEXTS[496] + " /NAV/autozoom\n", message)
        self.assertTrue(any(line.startswith("ERR") and "/NAV/autozoom" in line and "--default" in line
                            for line in self.session.log_lines()))


if __name__ == "__main__":
    unittest.main()
