"""A per-user vehicles.xml that cannot be read never stops the start: the
program starts on the map, one warning names the file, the file is kept
aside as vehicles.xml.damaged, and the vehicles document saved at the end
reads again (xmllint, and a second start without a warning)."""
import os
import subprocess
import unittest

from ambrel_session import AmbrelSession, default_settings

DAMAGED = b'<?f\n"=s>'


class DamagedVehiclesTest(unittest.TestCase):
    def setUp(self):
        self.session = AmbrelSession()

    def tearDown(self):
        self.session.close()

    def start(self):
        result = self.session.run_script(["dump " + self.session.path("map.json")], timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        dump = self.session.dump("map.json")
        self.assertIn("mapScreen", dump)
        self.assertEqual(dump.get("screens", []), [])  # on the map, no screen over it

    def test_damaged_vehicles_document_is_moved_aside(self):
        self.session.write_settings(default_settings())
        vehicles = os.path.join(self.session.user, "vehicles.xml")
        self.assertEqual(len(DAMAGED), 8)
        with open(vehicles, "wb") as f:
            f.write(DAMAGED)
        self.start()
        named = [line for line in self.session.warnings() if vehicles in line]
        self.assertEqual(len(named), 1, self.session.warnings())
        with open(vehicles + ".damaged", "rb") as f:
            self.assertEqual(f.read(), DAMAGED)
        subprocess.run(["xmllint", "--noout", vehicles], check=True)
        self.assertEqual(subprocess.run(["xmllint", "--xpath", "string(/vehicles/max_vehicle_id)", vehicles],
                                        capture_output=True, text=True, check=True).stdout.strip(), "0")

        os.remove(os.path.join(self.session.user, "ambrel.log.txt"))
        self.start()
        self.assertEqual([line for line in self.session.warnings() if "vehicles.xml" in line], [])


if __name__ == "__main__":
    unittest.main()
