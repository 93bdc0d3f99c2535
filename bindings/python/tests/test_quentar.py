"""Tests of the quentar package: the verdict of a check, both ways of reaching the library against
stand-ins, and, with QUENTAR_LIBRARY and QUENTAR_PROGRAM naming a native bundle's libquentar.so and
quentar, the same results from ctypes and from the child process."""
import ctypes
import dataclasses
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import textwrap
import unittest

import quentar
from quentar import (AntennaLevel, CheckResult, ConnectResult, DisconnectResult, Library, Measurement, Program,
                     ProgramError, Reason)
from quentar.results import evaluate


def levels(a0, a1):
    return [Measurement(0, a0 is not None, a0), Measurement(1, a1 is not None, a1)]


class EvaluateTest(unittest.TestCase):
    ROWS = [
        # name, antenna levels, min, max imbalance, passed, reasons as (code, antenna, by_db, imbalance_db)
        ("both above, no limit on the difference", (-57, -65), -70, None, True, []),
        ("at the minimum passes", (-70, -70), -70, 0, True, []),
        ("one below", (-57, -85), -70, None, False, [("below_min", 1, 15, None)]),
        ("both below", (-80, -75), -70, None, False, [("below_min", 0, 10, None), ("below_min", 1, 5, None)]),
        ("difference over the limit", (-57, -68), -70, 10, False, [("imbalance", None, None, 11)]),
        ("difference at the limit", (-57, -67), -70, 10, True, []),
        ("below and over", (-57, -85), -70, 10, False, [("below_min", 1, 15, None), ("imbalance", None, None, 28)]),
    ]

    def test_rows(self):
        for name, (a0, a1), minimum, imbalance, passed, reasons in self.ROWS:
            with self.subTest(name):
                result = evaluate(minimum, imbalance, levels(a0, a1))
                self.assertEqual((passed, True, [AntennaLevel(0, a0), AntennaLevel(1, a1)], abs(a0 - a1)),
                                 (result.passed, result.adapter_found, result.antennas, result.imbalance_db))
                self.assertEqual(reasons, [(r.code, r.antenna, r.by_db, r.imbalance_db) for r in result.reasons])
                self.assertTrue(all(r.text for r in result.reasons))

    def test_no_adapter(self):
        result = evaluate(-70, 10, levels(None, None))
        self.assertEqual((False, False, [], None, ["no_adapter"]),
                         (result.passed, result.adapter_found, result.antennas, result.imbalance_db,
                          [r.code for r in result.reasons]))


class FakeDll:
    """GetAntRSSI that writes `value` into the result, or leaves it alone when `value` is None."""

    def __init__(self, value):
        self.value = value

    def GetAntRSSI(self, antenna, result):
        if self.value is not None:
            result._obj.value = self.value
        return 1


class LibraryMeasureTest(unittest.TestCase):
    def test_rows(self):
        for written, expected in [(-57, Measurement(1, True, -57)), (None, Measurement(1, False, None)),
                                  (-0x21524111, Measurement(1, True, -0x21524111)),
                                  (0x5EED5EED, Measurement(1, True, 0x5EED5EED))]:
            with self.subTest(written=written):
                self.assertEqual(expected, Library(dll=FakeDll(written)).measure(1))


class FakeProgramTest(unittest.TestCase):
    """The child-process way against a stand-in program that prints a given answer and records its
    arguments."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def program(self, stdout, status=0, stderr=""):
        folder = self.folder
        self.arguments = os.path.join(folder, "arguments.json")
        path = os.path.join(folder, "quentar")
        with open(path, "w", encoding="utf-8") as script:
            script.write(textwrap.dedent(f"""\
                #!{sys.executable}
                import json, sys
                json.dump(sys.argv[1:], open({self.arguments!r}, "w"))
                sys.stdout.write({stdout!r})
                sys.stderr.write({stderr!r})
                sys.exit({status})
                """))
        os.chmod(path, stat.S_IRWXU)
        return Program(path)

    def argv(self):
        with open(self.arguments, encoding="utf-8") as recorded:
            return json.load(recorded)

    def test_answers(self):
        check = {"command": "check", "adapter_found": True, "pass": False, "min_dbm": -70, "max_imbalance_db": 10,
                 "antennas": [{"antenna": 0, "rssi_dbm": -57}, {"antenna": 1, "rssi_dbm": -85}], "imbalance_db": 28,
                 "reasons": [{"code": "below_min", "antenna": 1, "by_db": 15, "text": "low"},
                             {"code": "imbalance", "imbalance_db": 28, "text": "apart"}]}
        rows = [
            (lambda p: p.measure(1), {"command": "rssi", "antenna": 1, "adapter_found": True, "rssi_dbm": -65}, 0,
             ["--json", "rssi", "--antenna", "1"], Measurement(1, True, -65)),
            (lambda p: p.measure(0), {"command": "rssi", "antenna": 0, "adapter_found": False, "rssi_dbm": None}, 2,
             ["--json", "rssi", "--antenna", "0"], Measurement(0, False, None)),
            (lambda p: p.check(-70, 10), check, 1, ["--json", "check", "--min", "-70", "--max-imbalance", "10"],
             CheckResult(False, True, -70, 10, [AntennaLevel(0, -57), AntennaLevel(1, -85)], 28,
                         [Reason("below_min", "low", antenna=1, by_db=15),
                          Reason("imbalance", "apart", imbalance_db=28)])),
            (lambda p: p.connect("-odd name"), {"command": "connect", "network": "-odd name", "connected": False,
                                                "returned": 0}, 1,
             ["--json", "connect", "--", "-odd name"], ConnectResult("-odd name", False, 0)),
            (lambda p: p.disconnect(), {"command": "disconnect", "returned": 1}, 0, ["--json", "disconnect"],
             DisconnectResult(1)),
        ]
        for call, answer, status, argv, expected in rows:
            with self.subTest(argv=argv):
                program = self.program(json.dumps(answer) + "\n", status)
                self.assertEqual(expected, call(program))
                self.assertEqual(argv, self.argv())

    def test_status(self):
        answer = {"command": "status", "device_list_read": True,
                  "devices": [{"name": "PCI#VEN_168C&DEV_002A&X", "device_id": 42, "supported": True, "chosen": True,
                               "opens": True}],
                  "adapter": {"device_id": 42, "name": "PCI#VEN_168C&DEV_002A&X", "opens": True},
                  "interfaces": [{"guid": "g", "description": "d", "state": "unknown(9)"}], "wlan_error": None}
        status = self.program(json.dumps(answer) + "\n").status()
        self.assertEqual((True, 42, True, "unknown(9)", None),
                         (status.device_list_read, status.devices[0].device_id, status.adapter.opens,
                          status.interfaces[0].state, status.wlan_error))

    def test_failures(self):
        rssi = json.dumps({"command": "rssi", "antenna": 0, "adapter_found": False, "rssi_dbm": None}) + "\n"
        for name, stdout, status, error in [("bad usage", "", 64, ValueError),
                                            ("library not loadable", "", 69, ProgramError),
                                            ("other status", rssi, 3, ProgramError),
                                            ("not JSON", "antenna 0: -57\n", 0, ProgramError),
                                            ("two results", rssi + rssi, 0, ProgramError),
                                            ("another command's result", '{"command": "check"}\n', 0, ProgramError)]:
            with self.subTest(name):
                with self.assertRaises(error):
                    self.program(stdout, status, stderr="quentar: a reason\n").measure(0)

    def test_missing_program(self):
        with self.assertRaises(ProgramError):
            Program(os.path.join(self.folder, "none")).measure(0)


# Python's name for a field of the program's JSON that is a keyword in Python.
RENAMED = {"pass": "passed"}


def differences(parsed, printed, where):
    """Where `parsed` (a result as plain dicts and lists) differs from what the program printed:
    every printed field must be there with its value, and a field that was not printed must be None."""
    if isinstance(printed, dict) and isinstance(parsed, dict):
        names = {RENAMED.get(key, key): key for key in printed}
        found = [f"{where}.{key}: printed, not carried" for name, key in names.items() if name not in parsed]
        for name, key in names.items():
            if name in parsed:
                found += differences(parsed[name], printed[key], f"{where}.{key}")
        return found + [f"{where}.{name}: expected None (not printed), got {value!r}"
                        for name, value in parsed.items() if name not in names and value is not None]
    if isinstance(printed, list) and isinstance(parsed, list) and len(printed) == len(parsed):
        return [found for i, (p, o) in enumerate(zip(parsed, printed)) for found in differences(p, o, f"{where}[{i}]")]
    return [] if parsed == printed else [f"{where}: expected {printed!r}, got {parsed!r}"]


@unittest.skipUnless(os.environ.get("QUENTAR_LIBRARY"), "QUENTAR_LIBRARY names no libquentar.so")
class BundleTest(unittest.TestCase):
    """ctypes on the bundle's libquentar.so; QUENTAR_EXPECT_RSSI0 is what antenna 0 measures there
    (a number, or "untouched" when the machine has no adapter)."""

    @classmethod
    def setUpClass(cls):
        cls.library = Library(os.environ["QUENTAR_LIBRARY"])
        cls.program = Program(os.environ.get("QUENTAR_PROGRAM", "quentar"))
        cls.program_version = cls.program.version()

    def test_measure(self):
        expected = os.environ.get("QUENTAR_EXPECT_RSSI0", "untouched")
        found = expected != "untouched"
        self.assertEqual(Measurement(0, found, int(expected) if found else None), self.library.measure(0))
        self.assertEqual(found, self.library.measure(1).adapter_found)

    def test_same_results_both_ways(self):
        self.assertEqual(quentar.__version__, self.program_version)
        for name, call in [("measure(0)", lambda b: b.measure(0)), ("measure(1)", lambda b: b.measure(1)),
                           # The only connection of this process, so both start from the same machine.
                           ("connect", lambda b: b.connect("QUENTAR-TEST")),
                           ("disconnect", lambda b: b.disconnect())]:
            with self.subTest(name):
                self.assertEqual(call(self.program), call(self.library))

    def test_same_check_both_ways(self):
        untold = lambda result: result.__class__(**{**result.__dict__, "reasons": [
            (r.code, r.antenna, r.by_db, r.imbalance_db) for r in result.reasons]})
        for minimum, imbalance in [(-90, None), (-60, None), (-90, 2), (-60, 2)]:
            with self.subTest(min=minimum, max_imbalance=imbalance):
                self.assertEqual(untold(self.program.check(minimum, imbalance)),
                                 untold(self.library.check(minimum, imbalance)))

    def test_every_printed_field_carried(self):
        for argv, call in [(["rssi", "--antenna", "0"], lambda p: p.measure(0)),
                           (["rssi", "--antenna", "1"], lambda p: p.measure(1)),
                           (["check", "--min", "-90"], lambda p: p.check(-90)),
                           (["check", "--min", "-60", "--max-imbalance", "2"], lambda p: p.check(-60, 2)),
                           (["connect", "QUENTAR-TEST"], lambda p: p.connect("QUENTAR-TEST")),
                           (["disconnect"], lambda p: p.disconnect()),
                           (["status"], lambda p: p.status())]:
            with self.subTest(" ".join(argv)):
                done = subprocess.run([self.program.path, "--json", *argv], capture_output=True, encoding="utf-8",
                                      check=False)
                (printed,) = [json.loads(line) for line in done.stdout.splitlines()]
                self.assertEqual(argv[0], printed.pop("command"))
                self.assertEqual([], differences(dataclasses.asdict(call(self.program)), printed, argv[0]))

    def test_bad_arguments_refused_both_ways(self):
        for name, call in [("measure(2)", lambda b: b.measure(2)), ("measure(-1)", lambda b: b.measure(-1)),
                           ("check(-70.5)", lambda b: b.check(-70.5)),
                           ("check(-70, -3)", lambda b: b.check(-70, -3)),
                           ("check(-70, 2.5)", lambda b: b.check(-70, 2.5))]:
            for backend in (self.program, self.library):
                with self.subTest(name, backend=type(backend).__name__):
                    with self.assertRaises(ValueError):
                        call(backend)

    def test_record_kept_both_ways(self):
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "station.db")
            given = quentar.Record("SN-PY", log=log, operator="Ada \"quoted\"", fixture="FX-1", purpose="golden")
            results = [self.library.check(-90, 20, record=given), self.program.check(-90, 20, record=given)]
            for result in results:
                self.assertEqual("file", result.record.kept)
            done = subprocess.run([self.program.path, "--json", "log", "show", "--log", log], capture_output=True,
                                  encoding="utf-8", check=True)
            records = [json.loads(line) for line in done.stdout.splitlines()]
            self.assertEqual([r.record.uuid for r in results], [r["uuid"] for r in records])
            for result, kept in zip(results, records):
                self.assertEqual(("SN-PY", "Ada \"quoted\"", "FX-1", "golden", result.passed and "pass" or "fail"),
                                 (kept["serial"], kept["operator"], kept["fixture"], kept["purpose"], kept["verdict"]))
                self.assertEqual([a.rssi_dbm for a in result.antennas], [kept["antenna0_dbm"], kept["antenna1_dbm"]])
            self.assertEqual([1, 2], [r["attempt"] for r in records])
            # Without a record nothing is kept, whichever way.
            self.assertIsNone(self.library.check(-90).record)
            self.assertIsNone(self.program.check(-90).record)

    def test_status_from_the_program_beside_the_library(self):
        self.assertEqual(self.program.status(), self.library.status())


if __name__ == "__main__":
    unittest.main()
