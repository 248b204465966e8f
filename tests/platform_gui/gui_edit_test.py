"""Edit controls step over a surrogate pair as one character; selections
and the dump count UTF-16 units."""
import unittest

from plat_demo_session import Session, centre, find

EMOJI = "\U0001F600"  # two UTF-16 units


class EditTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session()
        log, status, err = cls.session.run(["char d", "dump open.json"])
        assert status == 0, err
        windows = cls.session.dump("open.json")["windows"]
        cls.edit = "tap %d %d" % centre(find(windows, 1059))
        cls.password = "tap %d %d" % centre(find(windows, 1060))

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def edited(self, tap, commands):
        log, status, err = self.session.run(["char d", tap, *commands, "dump e.json"])
        self.assertEqual(status, 0, err)
        return self.session.dump("e.json")["windows"]

    def test_keys_take_a_surrogate_pair_whole(self):
        cases = [
            (["char a" + EMOJI, "key 8"], "a", [1, 1]),
            (["char " + EMOJI + "b", "key 36", "key 46"], "b", [0, 0]),
            (["char a" + EMOJI + "b", "key 37", "key 37"], "a" + EMOJI + "b", [1, 1]),
            (["char a" + EMOJI + "b", "key 37", "key 37", "key 39"], "a" + EMOJI + "b", [3, 3]),
            (["char a" + EMOJI + "b", "key 37", "key 8"], "ab", [1, 1]),
        ]
        for commands, text, selection in cases:
            with self.subTest(commands=commands):
                edit = find(self.edited(self.edit, commands), 1059)
                self.assertEqual(edit["text"], text)
                self.assertEqual(edit["selection"], selection)
                self.assertNotIn("\ufffd", edit["text"])

    def test_a_password_shows_one_star_per_character(self):
        edit = find(self.edited(self.password, ["char " + EMOJI]), 1060)
        self.assertEqual(edit["text"], "*")
        self.assertEqual(edit["selection"], [2, 2])


if __name__ == "__main__":
    unittest.main()
