"""The program driven through its vehicle-tracking screens, for the tests
of tracking: the program and its driver, the documents a run starts from
(settings with a TRACKING section, the Truck as the one vehicle), and a
locate of the Truck."""
import os

from ambrel_session import PROGRAM_DIR, SocketDriver, centre, default_settings, find_control, string_table, wait_for

TEXTS = string_table(os.path.join(PROGRAM_DIR, "localisation.strings"))
TRUCK = ("<vehicle><id>1</id><name>/Truck</name><hardware>ZQB</hardware><property><id>__UNIT_ID</id>"
         "<value>12-345-67890-AB12</value></property></vehicle>")


class Program:
    """The program and its driver: screens found by title, taps on items and
    buttons, polls of the dump."""

    def __init__(self, session, **env):
        self.session = session
        self.driver = SocketDriver(session, AMBREL_CLOCK="real", **env)
        self.dumps = 0
        self.texts = []

    def dump(self):
        self.dumps += 1
        dump = self.session.dump_now(self.driver, "dump%d.json" % self.dumps)
        with open(self.session.path("dump%d.json" % self.dumps)) as f:
            self.texts.append(f.read())
        return dump

    def send(self, line):
        answer = self.driver.send(line)
        if answer != "ok":
            raise RuntimeError("%s: %s" % (line, answer))

    def top_page(self, dump):
        screens = dump["screens"]
        return screens[-1]["pages"][screens[-1]["current"]] if screens else None

    def wait_title(self, text_id, suffix=""):
        """The dump once the top screen's page is titled with text `text_id`
        and `suffix`."""
        found = {}
        title = TEXTS[text_id] + suffix

        def titled():
            found["dump"] = self.dump()
            page = self.top_page(found["dump"])
            return page is not None and page["title"] == title
        if not wait_for(titled):
            raise AssertionError("no page titled %r: %s" % (title, self.top_page(found["dump"])))
        return found["dump"]

    def add_vehicle(self, name, unit=None):
        """In the vehicles editor: Add, `name` (empty: the name entry
        cancelled), then `unit` typed over the unit id entry's text and
        Next (None: the unit id entry cancelled)."""
        dump = self.wait_title(223)
        self.tap_item(dump, TEXTS[224])
        dump = self.wait_title(270)
        if name:
            self.send("char " + name)
            self.tap_button(dump, 1008)
            dump = self.wait_title(295)
        if unit is None:
            self.tap_button(dump, 1006)
        else:
            self.type_over(dump, unit)
            self.tap_button(dump, 1008)

    def wait_closed(self):
        found = {}

        def closed():
            found["dump"] = self.dump()
            return not found["dump"]["screens"]
        if not wait_for(closed):
            raise AssertionError("a screen stays: %s" % self.top_page(found["dump"]))
        return found["dump"]

    def tap_item(self, dump, text):
        item, = [i for i in self.top_page(dump)["items"] if i["text"] == text]
        self.send("tap %d %d" % centre(item["rect"]))

    def tap_button(self, dump, control_id):
        self.send("tap %d %d" % centre(find_control(dump["windows"], control_id)["rect"]))

    def entry(self, dump):
        return find_control(dump["windows"], 1059)["text"]

    def type_over(self, dump, text):
        """Erases the text of the entry in `dump`, then types `text`."""
        for _ in self.entry(dump):
            self.send("key BACK")
        self.send("char " + text)


def fleet_tracking(server, port):
    """The TRACKING section of the user "fleet" (password 1,2) on the
    tracking server `server`:`port`."""
    return ("<TRACKING><server_ip_name>%s</server_ip_name><server_port>%d</server_port><server_user_name>fleet"
            "</server_user_name><server_password>1,2</server_password></TRACKING>" % (server, port))


def write_documents(session, tracking, vehicles=TRUCK):
    """The sample's default settings with the TRACKING section `tracking`,
    readable by all, and the vehicles document holding `vehicles`."""
    session.write_settings(default_settings().replace("</settings>", tracking + "</settings>"))
    os.chmod(session.settings_path(), 0o644)
    with open(os.path.join(session.user, "vehicles.xml"), "w") as f:
        f.write('<?xml version="1.0"?>\n<vehicles><max_vehicle_id>1</max_vehicle_id>%s</vehicles>\n' % vehicles)


def locate_truck(program):
    """Locate, the Truck: the dump once a screen titled 303 is on top (the
    progress screen or a message)."""
    program.send("operation 41")
    dump = program.wait_title(208)
    program.tap_item(dump, "Truck")
    return program.wait_title(303)
