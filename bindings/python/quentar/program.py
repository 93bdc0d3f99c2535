"""QUENTAR through the station program ``quentar --json`` in a child process: for interpreters
that cannot load the 32-bit DLL (64-bit Python on Windows), with the same results as ctypes."""
import json
import subprocess

from .results import (Adapter, AntennaLevel, CheckResult, ConnectReason, ConnectResult, Device, DisconnectResult,
                      Interface, KeptRecord, LimitsFile, Measurement, Reason, Status)

# The program's exit statuses, as its help lists them (the tests hold this table to it).
EXIT_STATUSES = {
    0: "success, PASS or connected",
    1: "FAIL, not connected, or a report with a flag",
    2: "no supported adapter",
    3: "INVALID, the measurement cannot be trusted",
    64: "bad usage",
    66: "no such log",
    69: "library not loadable, or the log's server not usable",
    73: "the log or the report cannot be written",
    74: "output could not be written",
}
# Those that come with a result; others are failures.
_ANSWERED = (0, 1, 2, 3)
_BAD_USAGE = 64
_NOT_LOADABLE = 69

# The limits of a check, by keyword, and the program's options for them.
_CHECK_OPTIONS = (("min_level", "--min"), ("max_level", "--max"), ("max_imbalance", "--max-imbalance"),
                  ("plausible_min", "--plausible-min"), ("plausible_max", "--plausible-max"), ("limits", "--limits"))


class ProgramError(RuntimeError):
    """The program did not answer: it could not run, refused the request or wrote no result."""


class Program:
    """The station program at ``path`` (a name on PATH or a file), run once per operation."""

    def __init__(self, path="quentar", timeout=60):
        self.path = str(path)
        self.timeout = timeout

    def version(self):
        """The version the program reports (``quentar --version``)."""
        done = self._run(["--version"])
        if done.returncode != 0:
            raise ProgramError(f"{self.path} --version exited with {done.returncode}")
        return done.stdout.split()[-1]

    def measure(self, antenna):
        """Measures antenna 0 or 1: ``quentar --json rssi --antenna N``."""
        (obj,) = self._results("rssi", "--antenna", str(antenna))
        return Measurement(obj["antenna"], obj["adapter_found"], obj["rssi_dbm"])

    def check(self, min_level=None, max_imbalance=None, max_level=None, limits=None, plausible_min=None,
              plausible_max=None, readings=None, record=None):
        """Both antennas judged against the limits: ``quentar --json check``. ``limits`` names a limits
        file, whose values the others override; ``min_level`` is needed unless the file gives it.
        ``readings`` (antenna 0 and 1, dBm or None for no adapter) are judged instead of measuring, as
        ``Library.check`` does with what it measured. The program judges, and refuses what it refuses
        (``ValueError``). With a ``Record`` the check is kept in the station log."""
        given = {"min_level": min_level, "max_level": max_level, "max_imbalance": max_imbalance, "limits": limits,
                 "plausible_min": plausible_min, "plausible_max": plausible_max}
        extra = [f"{option}={given[name]}" for name, option in _CHECK_OPTIONS if given[name] is not None]
        if readings is not None:
            extra.append("--readings=" + ",".join("none" if level is None else str(level) for level in readings))
        if record is not None:
            extra += record.arguments()
        (obj,) = self._results("check", *extra)
        kept = obj.get("record")
        limits_file = obj["limits_file"]
        return CheckResult(verdict=obj["verdict"], passed=obj["pass"], adapter_found=obj["adapter_found"],
                           min_dbm=obj["min_dbm"], max_dbm=obj["max_dbm"], max_imbalance_db=obj["max_imbalance_db"],
                           plausible_min_dbm=obj["plausible_min_dbm"], plausible_max_dbm=obj["plausible_max_dbm"],
                           limits_file=None if limits_file is None else LimitsFile(limits_file["path"],
                                                                                   limits_file["sha256"]),
                           antennas=[AntennaLevel(a["antenna"], a["rssi_dbm"], a["min_dbm"], a["max_dbm"])
                                     for a in obj["antennas"]],
                           imbalance_db=obj["imbalance_db"],
                           reasons=[Reason(r["code"], r["text"], r.get("antenna"), r.get("by_db"), r.get("imbalance_db"),
                                           r.get("oid"), r.get("bytes"), r.get("expected_bytes"))
                                    for r in obj["reasons"]],
                           record=None if kept is None else KeptRecord(kept["uuid"], kept["kept"]))

    def connect(self, name):
        """Connects the wireless interface to the open network ``name``: ``quentar --json connect``."""
        # A name that looks like an option is still the operand.
        (obj,) = self._results("connect", "--", name)
        interface, reason = obj["interface"], obj["reason"]
        return ConnectResult(obj["network"], obj["connected"], obj["returned"],
                             None if interface is None else Interface(interface["guid"], interface["description"],
                                                                      interface["state"]),
                             None if reason is None else ConnectReason(reason["code"], reason["text"],
                                                                       reason.get("state"), reason.get("wlan_error")))

    def disconnect(self):
        """Disconnects the wireless interface: ``quentar --json disconnect``."""
        (obj,) = self._results("disconnect")
        return DisconnectResult(obj["returned"])

    def status(self):
        """The devices, adapter and interfaces the library would find: ``quentar --json status``."""
        (obj,) = self._results("status")
        adapter = obj["adapter"]
        return Status(device_list_read=obj["device_list_read"],
                      devices=[Device(d["name"], d["device_id"], d["supported"], d["chosen"], d["opens"])
                               for d in obj["devices"]],
                      adapter=None if adapter is None else Adapter(adapter["device_id"], adapter["name"],
                                                                   adapter["opens"]),
                      interfaces=[Interface(i["guid"], i["description"], i["state"]) for i in obj["interfaces"]],
                      wlan_error=obj["wlan_error"])

    def _run(self, arguments):
        try:
            # JSON is UTF-8 whatever the console's code page.
            return subprocess.run([self.path, *arguments], capture_output=True, encoding="utf-8", errors="replace",
                                  timeout=self.timeout, check=False)
        except (OSError, subprocess.TimeoutExpired) as error:
            raise ProgramError(f"cannot run {self.path}: {error}") from error

    def _results(self, command, *arguments):
        done = self._run(["--json", command, *arguments])
        reason = done.stderr.strip().splitlines()[0] if done.stderr.strip() else "no reason given"
        if done.returncode == _BAD_USAGE:
            raise ValueError(f"{self.path} refused {command}: {reason}")
        if done.returncode == _NOT_LOADABLE:
            raise ProgramError(f"{self.path} could not load the library or reach the log: {reason}")
        if done.returncode not in _ANSWERED:
            raise ProgramError(f"{self.path} {command} exited with {done.returncode}: {reason}")
        try:
            objects = [json.loads(line) for line in done.stdout.splitlines() if line.strip()]
        except json.JSONDecodeError as error:
            raise ProgramError(f"{self.path} {command} wrote something other than JSON Lines: {error}") from error
        if len(objects) != 1 or objects[0].get("command") != command:
            raise ProgramError(f"{self.path} {command} wrote {len(objects)} results, expected one {command} result")
        return objects
