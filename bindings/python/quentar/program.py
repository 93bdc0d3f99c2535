"""QUENTAR through the station program ``quentar --json`` in a child process: for interpreters
that cannot load the 32-bit DLL (64-bit Python on Windows), with the same results as ctypes."""
import json
import subprocess

from .results import (Adapter, AntennaLevel, CheckResult, ConnectResult, Device, DisconnectResult, Interface,
                      KeptRecord, Measurement, Reason, Status)

# The program's exit statuses that come with a result; others are failures.
_ANSWERED = (0, 1, 2)
_BAD_USAGE = 64
_NOT_LOADABLE = 69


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

    def check(self, min_level, max_imbalance=None, record=None, measured=None):
        """Both antennas against ``min_level`` and, if given, ``max_imbalance``: ``quentar --json check``.
        With a ``Record`` the check is kept in the station log. ``measured`` (two ``Measurement``s) has
        the program judge and log levels measured elsewhere instead of measuring."""
        extra = [] if max_imbalance is None else ["--max-imbalance", str(max_imbalance)]
        if record is not None:
            extra += record.arguments()
        if measured is not None:
            levels = [m.rssi_dbm for m in measured]
            extra.append("--measured=" + ("none" if None in levels else ",".join(map(str, levels))))
        (obj,) = self._results("check", "--min", str(min_level), *extra)
        kept = obj.get("record")
        return CheckResult(passed=obj["pass"], adapter_found=obj["adapter_found"], min_dbm=obj["min_dbm"],
                           max_imbalance_db=obj["max_imbalance_db"],
                           antennas=[AntennaLevel(a["antenna"], a["rssi_dbm"]) for a in obj["antennas"]],
                           imbalance_db=obj["imbalance_db"],
                           reasons=[Reason(r["code"], r["text"], r.get("antenna"), r.get("by_db"),
                                           r.get("imbalance_db")) for r in obj["reasons"]],
                           record=None if kept is None else KeptRecord(kept["uuid"], kept["kept"]))

    def connect(self, name):
        """Connects the wireless interface to the open network ``name``: ``quentar --json connect``."""
        # A name that looks like an option is still the operand.
        (obj,) = self._results("connect", "--", name)
        return ConnectResult(obj["network"], obj["connected"], obj["returned"])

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
