"""Tests of the quentar package: both ways of reaching the library against stand-ins, and, with
QUENTAR_LIBRARY and QUENTAR_PROGRAM naming a native bundle's libquentar.so and quentar, the same results
from ctypes and from the child process; with QUENTAR_CHECK_CASES too, the table of check cases that the
program's own tests run, both ways."""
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
import unittest.mock

import quentar
from quentar import (AntennaLevel, CheckResult, ConnectReason, ConnectResult, DisconnectResult, Interface, Library,
                     Measurement, Program, ProgramError, Reason)
from quentar.program import EXIT_STATUSES


class BackendTest(unittest.TestCase):
    """The module-level functions take the library where it loads, the program otherwise."""

    def tearDown(self):
        quentar.use(None)

    def test_choice(self):
        for name, loads, expected in [("the library loads", True, Library), ("it does not", False, Program)]:
            with self.subTest(name):
                quentar.use(None)
                fake = FakeDll(-57)

                def load(path=None):
                    if not loads:
                        raise quentar.LibraryNotLoadable("cannot load")
                    return fake
                with unittest.mock.patch("quentar.library.load", load):
                    self.assertIsInstance(quentar.backend(), expected)


class FakeDll:
    """GetAntRSSI that writes `value` into the result, or leaves it alone when `value` is None."""

    def __init__(self, value):
        self.value = value
        self.calls = 0

    def GetAntRSSI(self, antenna, result):
        self.calls += 1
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
        check = {"command": "check", "verdict": "fail", "adapter_found": True, "pass": False, "min_dbm": -70,
                 "max_dbm": None, "max_imbalance_db": 10, "plausible_min_dbm": -100, "plausible_max_dbm": -10,
                 "limits_file": {"path": "plan.json", "sha256": "ab"},
                 "antennas": [{"antenna": 0, "rssi_dbm": -57, "min_dbm": -70, "max_dbm": None},
                              {"antenna": 1, "rssi_dbm": -85, "min_dbm": -70, "max_dbm": None}], "imbalance_db": 28,
                 "reasons": [{"code": "below_min", "antenna": 1, "by_db": 15, "text": "low"},
                             {"code": "imbalance", "imbalance_db": 28, "text": "apart"}]}
        rows = [
            (lambda p: p.measure(1), {"command": "rssi", "antenna": 1, "adapter_found": True, "rssi_dbm": -65}, 0,
             ["--json", "rssi", "--antenna", "1"], Measurement(1, True, -65)),
            (lambda p: p.measure(0), {"command": "rssi", "antenna": 0, "adapter_found": False, "rssi_dbm": None}, 2,
             ["--json", "rssi", "--antenna", "0"], Measurement(0, False, None)),
            (lambda p: p.check(-70, 10, limits="plan.json"), check, 1,
             ["--json", "check", "--min=-70", "--max-imbalance=10", "--limits=plan.json"],
             CheckResult("fail", False, True, -70, None, 10, -100, -10, quentar.LimitsFile("plan.json", "ab"),
                         [AntennaLevel(0, -57, -70), AntennaLevel(1, -85, -70)], 28,
                         [Reason("below_min", "low", antenna=1, by_db=15),
                          Reason("imbalance", "apart", imbalance_db=28)])),
            (lambda p: p.check(-70, readings=[-57, None]), dict(check, verdict="no_adapter"), 2,
             ["--json", "check", "--min=-70", "--readings=-57,none"], None),
            (lambda p: p.connect("-odd name"), {"command": "connect", "network": "-odd name", "connected": False,
                                                "returned": 0, "interface": {"guid": "g", "description": "d",
                                                                             "state": "disconnected"},
                                                "reason": {"code": "not_connected", "state": "disconnected",
                                                           "text": "down"}}, 1,
             ["--json", "connect", "--", "-odd name"],
             ConnectResult("-odd name", False, 0, Interface("g", "d", "disconnected"),
                           ConnectReason("not_connected", "down", state="disconnected"))),
            (lambda p: p.connect("n"), {"command": "connect", "network": "n", "connected": False, "returned": 0,
                                        "interface": None, "reason": {"code": "service_not_running",
                                                                      "wlan_error": 1062, "text": "stopped"}}, 1,
             ["--json", "connect", "--", "n"],
             ConnectResult("n", False, 0, None, ConnectReason("service_not_running", "stopped", wlan_error=1062))),
            (lambda p: p.disconnect(), {"command": "disconnect", "returned": 1}, 0, ["--json", "disconnect"],
             DisconnectResult(1)),
        ]
        for call, answer, status, argv, expected in rows:
            with self.subTest(argv=argv):
                program = self.program(json.dumps(answer) + "\n", status)
                result = call(program)
                if expected is not None:
                    self.assertEqual(expected, result)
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
                                            ("other status", rssi, 5, ProgramError),
                                            ("not JSON", "antenna 0: -57\n", 0, ProgramError),
                                            ("two results", rssi + rssi, 0, ProgramError),
                                            ("another command's result", '{"command": "check"}\n', 0, ProgramError)]:
            with self.subTest(name):
                with self.assertRaises(error):
                    self.program(stdout, status, stderr="quentar: a reason\n").measure(0)

    def test_library_check_judged_by_the_program(self):
        answer = {"command": "check", "verdict": "invalid", "adapter_found": True, "pass": False, "min_dbm": -70,
                  "max_dbm": None, "max_imbalance_db": None, "plausible_min_dbm": -100, "plausible_max_dbm": -10,
                  "limits_file": None, "antennas": [{"antenna": 0, "rssi_dbm": -6, "min_dbm": -70, "max_dbm": None},
                                                    {"antenna": 1, "rssi_dbm": -6, "min_dbm": -70, "max_dbm": None}],
                  "imbalance_db": 0, "reasons": [{"code": "every_query_failed", "antenna": 0, "text": "t"}]}
        dll = FakeDll(-6)
        result = Library(dll=dll, program=self.program(json.dumps(answer) + "\n", 3)).check(-70)
        self.assertEqual(("invalid", 2), (result.verdict, dll.calls))
        self.assertEqual(["--json", "check", "--min=-70", "--readings=-6,-6"], self.argv())

    def test_library_check_refused_before_measuring(self):
        dll = FakeDll(-57)
        library = Library(dll=dll, program=self.program("", 64, stderr="quentar: check: --max-imbalance: 2000\n"))
        with self.assertRaises(ValueError):
            library.check(-70, 2000)
        self.assertEqual(0, dll.calls, "nothing measured")
        self.assertEqual(["--json", "check", "--min=-70", "--max-imbalance=2000", "--readings=none,none"], self.argv())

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
class RecordTest(unittest.TestCase):
    """A Record passed through both ways: the station log keeps what each measured."""

    @classmethod
    def setUpClass(cls):
        cls.program = Program(os.environ.get("QUENTAR_PROGRAM", "quentar"))
        cls.library = Library(os.environ["QUENTAR_LIBRARY"], program=cls.program)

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
                self.assertEqual(("SN-PY", "Ada \"quoted\"", "FX-1", "golden", result.verdict),
                                 (kept["serial"], kept["operator"], kept["fixture"], kept["purpose"], kept["verdict"]))
                # Without an adapter the result lists no antenna and the record keeps no value.
                self.assertEqual([a.rssi_dbm for a in result.antennas] or [None, None],
                                 [kept["antenna0_dbm"], kept["antenna1_dbm"]])
            self.assertEqual([1, 2], [r["attempt"] for r in records])
            # Without a record nothing is kept, whichever way.
            self.assertIsNone(self.library.check(-90).record)
            self.assertIsNone(self.program.check(-90).record)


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
        # Only the program asks the service why: through the library those fields stay None.
        library_told = lambda result: dataclasses.replace(result, interface=None, reason=None)
        for name, call in [("measure(0)", lambda b: b.measure(0)), ("measure(1)", lambda b: b.measure(1)),
                           # The only connection of this process, so both start from the same machine.
                           ("connect", lambda b: library_told(b.connect("QUENTAR-TEST"))),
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
                           ("check(-70, 2.5)", lambda b: b.check(-70, 2.5)),
                           ("connect('')", lambda b: b.connect("")),
                           ("connect(33 bytes)", lambda b: b.connect("n" * 33)),
                           ("connect(17 characters, 34 bytes)", lambda b: b.connect("\u00e9" * 17))]:
            for backend in (self.program, self.library):
                with self.subTest(name, backend=type(backend).__name__):
                    with self.assertRaises(ValueError):
                        call(backend)

    def test_status_from_the_program_beside_the_library(self):
        self.assertEqual(self.program.status(), self.library.status())


@unittest.skipUnless(os.environ.get("QUENTAR_PROGRAM"), "QUENTAR_PROGRAM names no quentar")
class ExitStatusTest(unittest.TestCase):
    """The package's table of exit statuses is the program's, as its help lists them."""

    def test_same_as_the_help(self):
        done = subprocess.run([os.environ["QUENTAR_PROGRAM"], "--help"], capture_output=True, encoding="utf-8",
                              check=True)
        footer = done.stdout[done.stdout.index("Exit status: "):].strip()
        listed = dict(entry.split(" ", 1) for entry in footer[len("Exit status: "):].rstrip(".").split("; "))
        self.assertEqual({str(status): meaning for status, meaning in EXIT_STATUSES.items()}, listed)


@unittest.skipUnless(os.environ.get("QUENTAR_CHECK_CASES") and os.environ.get("QUENTAR_LIBRARY"),
                     "QUENTAR_CHECK_CASES names no table of check cases")
class CheckCasesTest(unittest.TestCase):
    """The table of check cases of the program's tests, through the child process and through ctypes:
    the same verdict and reasons as the program gives, the same refusals. Each case runs on its example
    machine; the library reads its machine once per process, so each ctypes case runs in a process of
    its own."""

    # A limit of a case, as the keyword the package takes.
    KEYWORDS = {"min": "min_level", "max": "max_level", "max_imbalance": "max_imbalance",
                "plausible_min": "plausible_min", "plausible_max": "plausible_max"}
    CHILD = textwrap.dedent("""\
        import json, sys
        import quentar
        backend = quentar.Library(sys.argv[1], program=quentar.Program(sys.argv[2]))
        try:
            result = backend.check(**json.loads(sys.argv[3]))
        except ValueError:
            print(json.dumps("refused"))
        else:
            print(json.dumps([result.verdict, result.passed, [r.code for r in result.reasons]]))
        """)

    @classmethod
    def setUpClass(cls):
        with open(os.environ["QUENTAR_CHECK_CASES"], encoding="utf-8") as table:
            cls.cases = json.load(table)["cases"]
        cls.examples = os.environ["QUENTAR_EXAMPLES"]
        cls.program = os.environ.get("QUENTAR_PROGRAM", "quentar")

    def expected(self, case):
        return "refused" if case["status"] == 64 else [case["verdict"], case["verdict"] == "pass", case["reasons"]]

    def test_cases(self):
        self.assertTrue(self.cases)
        for case in self.cases:
            keywords = {self.KEYWORDS[key]: value for key, value in case["limits"].items()}
            machine = {"QUENTAR_SIM_SCENARIO": os.path.join(self.examples, case["scenario"] + ".json")}
            environment = dict(os.environ, **machine)
            with self.subTest(case["name"], way="Program"), unittest.mock.patch.dict(os.environ, machine):
                try:
                    result = Program(self.program).check(**keywords)
                    got = [result.verdict, result.passed, [r.code for r in result.reasons]]
                except ValueError:
                    got = "refused"
                self.assertEqual(self.expected(case), got)
            with self.subTest(case["name"], way="Library"):
                done = subprocess.run([sys.executable, "-c", self.CHILD, os.environ["QUENTAR_LIBRARY"], self.program,
                                       json.dumps(keywords)], capture_output=True, encoding="utf-8", env=environment,
                                      check=False)
                self.assertEqual(0, done.returncode, done.stderr)
                self.assertEqual(self.expected(case), json.loads(done.stdout))


if __name__ == "__main__":
    unittest.main()
