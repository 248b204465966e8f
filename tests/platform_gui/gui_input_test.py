"""Mouse, keys, modal dialogs and hot keys of plat_demo under the driver."""
import unittest

from plat_demo_session import Session, centre, find


class InputTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()

    def tearDown(self):
        self.session.close()

    def test_a_modal_dialog_disables_its_owner_until_a_click_ends_it(self):
        log, status, _ = self.session.run(["tap 100 50", "char d", "dump open.json", "tap 100 50"])
        self.assertEqual(status, 0)
        self.assertEqual(log[:2], ["LBUTTONDOWN 100 50", "LBUTTONUP 100 50"])
        opened = self.session.dump("open.json")
        main = [w for w in opened["windows"] if w["handle"] == opened["main"]][0]
        self.assertFalse(main["enabled"])
        self.assertEqual(opened["modalDepth"], 1)
        x, y = centre(find(opened["windows"], 1006))
        # Down on the button, out and up elsewhere: no click; then a click.
        log, status, _ = self.session.run([
            "char d", f"down {x} {y}", f"move {x + 200} {y}", f"up {x + 200} {y}",
            "dump held.json", f"tap {x} {y}", "dump closed.json"])
        self.assertEqual(status, 0)
        self.assertNotIn("LBUTTONDOWN", " ".join(log))
        self.assertEqual(log.count("COMMAND 1006 0"), 1)
        self.assertLess(log.index("COMMAND 1006 0"), log.index("DIALOG 1 1006"))
        self.assertEqual(self.session.dump("held.json")["modalDepth"], 1)
        closed = self.session.dump("closed.json")
        main = [w for w in closed["windows"] if w["handle"] == closed["main"]][0]
        self.assertTrue(main["enabled"])
        self.assertEqual(closed["active"], closed["main"])
        self.assertEqual(closed["modalDepth"], 0)

    def test_double_clicks_only_on_classes_that_ask_for_them(self):
        cases = [((), ["LBUTTONDOWN", "LBUTTONUP", "LBUTTONDBLCLK", "LBUTTONUP"]),
                 (("--no-dblclk",), ["LBUTTONDOWN", "LBUTTONUP", "LBUTTONDOWN", "LBUTTONUP"])]
        for args, expected in cases:
            with self.subTest(args=args):
                log, status, _ = self.session.run(["dbl 100 50"], args=args)
                self.assertEqual(status, 0)
                self.assertEqual([line.split()[0] for line in log if line.startswith("LBUTTON")],
                                 expected)
                self.assertTrue(all(line.endswith(" 100 50") for line in log
                                    if line.startswith("LBUTTON")))
        # Too far apart, or too late: two single clicks.
        log, _, _ = self.session.run(["tap 100 50", "tap 110 50", "tap 200 50", "wait 600",
                                      "tap 200 50"])
        self.assertNotIn("LBUTTONDBLCLK", " ".join(log))

    def test_a_drag_moves_with_the_left_button_only(self):
        log, status, _ = self.session.run(["move 10 20", "down 100 50", "move 120 60", "up 120 60",
                                           "move 130 70"])
        self.assertEqual(status, 0)
        moves = [line for line in log if line.startswith("MOUSEMOVE")]
        self.assertEqual(moves, ["MOUSEMOVE 10 20 0", "MOUSEMOVE 120 60 1", "MOUSEMOVE 130 70 0"])

    def test_keys_reach_the_focus_and_hot_keys_their_holder(self):
        log, status, _ = self.session.run(["key 13", "key A"])
        self.assertEqual(status, 0)
        self.assertEqual(log, ["KEYDOWN 13", "CHAR 13", "KEYDOWN 65", "DESTROY main"])
        # In dialog 1 Enter is its hot key, answered by Space on the focused 1007.
        log, status, _ = self.session.run(["char d", "key 13", "dump d.json"])
        self.assertEqual(status, 0)
        after = log[log.index("CHAR 100") + 1:]
        self.assertEqual(after[:2], ["HOTKEY 333", "COMMAND 1007 0"])
        self.assertNotIn("KEYDOWN 13", after)
        dump = self.session.dump("d.json")
        self.assertEqual(find(dump["windows"], 1007)["handle"], dump["focus"])
        self.assertEqual([k["id"] for k in dump["hotKeys"]], [333])

    def test_a_dialog_gets_its_focus_back_when_a_nested_one_ends(self):
        _, _, _ = self.session.run(["char d", "dump open.json"])
        opened = self.session.dump("open.json")["windows"]
        nested = "tap %d %d" % centre(find(opened, 1008))
        log, status, _ = self.session.run(["char d", nested, "dump nested.json"])
        close = "tap %d %d" % centre(find(self.session.dump("nested.json")["windows"], 2001))
        log, status, err = self.session.run(["char d", nested, close, "dump back.json", "key 13", close])
        self.assertEqual(status, 0, err)
        back = self.session.dump("back.json")
        self.assertEqual(back["focus"], find(back["windows"], 1008)["handle"])
        after = log[log.index("DIALOG 2 2001") + 1:]
        self.assertEqual(after[:2], ["HOTKEY 333", "COMMAND 1008 0"])
        self.assertEqual(log.count("DIALOG 2 2001"), 2)

    def test_driver_errors_are_reported_and_skipped(self):
        log, status, err = self.session.run(["tap 1", "key NOSUCHKEY", "frobnicate", "tap 5 6"])
        self.assertEqual(status, 0)
        self.assertIn("expected tap X Y", err)
        self.assertIn("unknown command frobnicate", err)
        self.assertEqual(log[:2], ["LBUTTONDOWN 5 6", "LBUTTONUP 5 6"])


if __name__ == "__main__":
    unittest.main()
