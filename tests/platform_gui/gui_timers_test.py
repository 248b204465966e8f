"""Window timers under the driver's virtual clock."""
import unittest

from plat_demo_session import Session


class TimersTest(unittest.TestCase):
    def test_timers_tick_in_order_ties_by_id(self):
        session = Session()
        try:
            log, status, _ = session.run(["wait 1000"], args=("--timers",))
        finally:
            session.close()
        self.assertEqual(status, 0)
        expected = ["TIMER 1 100", "TIMER 1 200", "TIMER 2 250", "TIMER 1 300", "TIMER 1 400",
                    "TIMER 1 500", "TIMER 2 500", "TIMER 1 600", "TIMER 1 700", "TIMER 2 750",
                    "TIMER 1 800", "TIMER 1 900", "TIMER 1 1000", "TIMER 2 1000"]
        self.assertEqual([line for line in log if line.startswith("TIMER")], expected)


if __name__ == "__main__":
    unittest.main()
