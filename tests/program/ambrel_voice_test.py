"""The sample voice says what each message means: for every direction word
and every message of the navigation-messages document, the files the
document's templates name (composed here by the template rules: literal
parts, "%DISTANCE_AND_UNIT", other "%NAME" parameters, ".wav") are spoken
by tools/fixtures/mkvoice.py as the phrase written in the table below, and
espeak-ng's WAV of each exists in the sample's voice folder. The turn
phrases come from the direction-word table the arrow images are checked
against as well (tests/support/direction_words.txt)."""
import os
import sys
import unittest
import xml.etree.ElementTree as ET

from ambrel_session import SAMPLE

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "fixtures"))
import mkvoice  # noqa: E402

VOICE = os.path.join(SAMPLE, "voices", "en")
MESSAGES = os.path.join(SAMPLE, "navigation.xml")


def direction_words():
    """word -> (meaning, spoken) from the shared table."""
    table = {}
    with open(os.path.join(HERE, "..", "support", "direction_words.txt"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                word, meaning, spoken = line.rstrip("\n").split("\t")
                table[int(word)] = (meaning, spoken)
    return table


WORDS = direction_words()

# (message, parameters, imperial) -> what the driver hears.
CASES = [(("standard_later", {"DISTANCE": 200, "MANOEUVRE_ID": w}, False), "in 200 metres " + s)
         for w, (_, s) in WORDS.items() if w != 8] + [
    (("standard_now", {"DISTANCE": 0, "MANOEUVRE_ID": w}, False), s) for w, (_, s) in WORDS.items() if w != 8] + [
    (("standard_later", {"DISTANCE": 2000, "MANOEUVRE_ID": 6}, False), "in 2 kilometres turn left"),
    (("standard_later", {"DISTANCE": 1000, "MANOEUVRE_ID": 2}, True), "in 1 mile turn right"),
    (("standard_later", {"DISTANCE": 400, "MANOEUVRE_ID": 4}, True), "in 400 yards go straight on"),
    (("keep_where_later", {"DISTANCE": 500, "ROAD_SIDE": 0}, False), "in 500 metres keep left"),
    (("keep_where_now", {"DISTANCE": 0, "ROAD_SIDE": 1}, False), "keep right"),
    (("sliproad_later", {"DISTANCE": 300}, False), "in 300 metres take the slip road"),
    (("sliproad_now", {"DISTANCE": 0}, False), "take the slip road"),
    (("roundabout_later", {"DISTANCE": 200, "EXIT_NUMBER": 2}, False),
     "in 200 metres at the roundabout take the second exit"),
    (("roundabout_now", {"DISTANCE": 0, "EXIT_NUMBER": 3}, False), "at the roundabout take the third exit"),
    (("turn_back", {}, False), "turn back"),
    (("manoeuvres_conjuction", {}, False), "then"),
    (("waypoint", {"DISTANCE": 500, "WAYPOINT_NUMBER": 2}, False), "in 500 metres you reach waypoint two"),
    (("destination", {"DISTANCE": 100, "WAYPOINT_NUMBER": 3}, False), "in 100 metres you reach your destination"),
    (("waypoint_reached", {"WAYPOINT_NUMBER": 1}, False), "you have reached waypoint one"),
    (("destination_reached", {"WAYPOINT_NUMBER": 2}, False), "you have reached your destination"),
    (("waypoint_missed", {"WAYPOINT_NUMBER": 2}, False), "you missed waypoint two"),
    (("gps_signal_lost", {}, False), "GPS signal lost"),
    (("gps_signal_acquired", {}, False), "GPS signal found"),
    (("opposite_direction", {}, False), "please turn around"),
    (("waiting_for_gps_signal", {}, False), "waiting for the GPS signal"),
    (("recalculating", {}, False), "recalculating"),
    (("route_not_found", {}, False), "no route found"),
]


def templates():
    """message -> file templates of the English set."""
    root = ET.parse(MESSAGES).getroot()
    found = {}
    for group in root.findall("manoeuvres_set"):
        if "en" in group.findtext("languages").split(","):
            for m in group.findall("manoeuvre"):
                found[m.findtext("type")] = [f.text for f in m.findall("file")]
    return found


def file_name(template, params, imperial):
    name = ""
    for part in template.split(","):
        if not part.startswith("%"):
            name += part
        elif part == "%DISTANCE_AND_UNIT":
            d = params.get("DISTANCE", 0)
            if d <= 0:
                name += "now"
            elif d >= 1000:
                name += "%d%s" % (d // 1000, "ml" if imperial else "km")
            else:
                name += "%d%s" % (d, "yd" if imperial else "m")
        elif part == "%UNIT":
            name += "yd" if imperial else "m"
        elif part[1:] in params:
            name += str(params[part[1:]])
    return name + ".wav"


class VoiceWordsTest(unittest.TestCase):
    def test_every_message_says_what_it_means(self):
        found = templates()
        for (message, params, imperial), expected in CASES:
            files = [file_name(t, params, imperial) for t in found.get(message, [])]
            spoken = " ".join(mkvoice.PHRASES.get(f[:-4], "<%s>" % f) for f in files)
            self.assertEqual(spoken, expected, (message, params, files))
            for f in files:
                path = os.path.join(VOICE, f)
                self.assertTrue(os.path.isfile(path), path)
                with open(path, "rb") as wav:
                    head = wav.read(12)
                self.assertEqual((head[:4], head[8:]), (b"RIFF", b"WAVE"), path)
        # Every message the guidance says is in the table.
        self.assertEqual(set(found), {case[0][0] for case in CASES})

    def test_every_exit_and_waypoint_number_is_spoken(self):
        found = templates()
        for n in range(1, 11):
            for message in ("roundabout_now", "waypoint_reached", "waypoint_missed"):
                files = [file_name(t, {"EXIT_NUMBER": n, "WAYPOINT_NUMBER": n}, False) for t in found[message]]
                for f in files:
                    self.assertTrue(os.path.isfile(os.path.join(VOICE, f)), (message, n, f))


if __name__ == "__main__":
    unittest.main()
