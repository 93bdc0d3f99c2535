"""The results of QUENTAR's operations as plain data, whichever way the library was reached."""
from dataclasses import dataclass, field
from typing import List, Optional


@dataclass(frozen=True)
class Measurement:
    """One antenna's signal. ``rssi_dbm`` is None when no supported adapter was found."""
    antenna: int
    adapter_found: bool
    rssi_dbm: Optional[int]


@dataclass(frozen=True)
class AntennaLevel:
    """One antenna's measured signal, as a check judged it."""
    antenna: int
    rssi_dbm: int


@dataclass(frozen=True)
class Reason:
    """Why a check failed: ``code`` is one of ``below_min``, ``imbalance`` or ``no_adapter``.

    ``text`` is for people; programs look at the code and the numbers."""
    code: str
    text: str
    antenna: Optional[int] = None
    by_db: Optional[int] = None
    imbalance_db: Optional[int] = None


@dataclass(frozen=True)
class Record:
    """What the station log keeps with a check besides the measurement: the unit, the station and the
    store. ``log`` is an SQLite file or a ``postgresql://`` connection string (None: ``QUENTAR_LOG``);
    ``purpose`` is ``production``, ``golden`` or ``engineering``."""
    serial: str
    log: Optional[str] = None
    part: Optional[str] = None
    station: Optional[str] = None
    line: Optional[str] = None
    operator: Optional[str] = None
    fixture: Optional[str] = None
    cable: Optional[str] = None
    purpose: Optional[str] = None
    outbox: Optional[str] = None

    def arguments(self):
        """The options of ``quentar check`` that give these fields."""
        given = [(f"--{name}", value) for name, value in self.__dict__.items() if value is not None]
        return [part for pair in given for part in pair]


@dataclass(frozen=True)
class KeptRecord:
    """The record a logged check left: its ``uuid``, and where it was ``kept`` (``file``, ``server``
    or ``outbox``, waiting for the server)."""
    uuid: str
    kept: str


@dataclass(frozen=True)
class CheckResult:
    """Both antennas measured against a minimum level and, if given, a largest difference."""
    passed: bool
    adapter_found: bool
    min_dbm: int
    max_imbalance_db: Optional[int]
    antennas: List[AntennaLevel] = field(default_factory=list)
    imbalance_db: Optional[int] = None
    reasons: List[Reason] = field(default_factory=list)
    record: Optional[KeptRecord] = None  # when a Record was given


@dataclass(frozen=True)
class ConnectResult:
    """``returned`` is what ``Wlan_Connect`` returned: 1 connected, 0 not after three attempts."""
    network: str
    connected: bool
    returned: int


@dataclass(frozen=True)
class DisconnectResult:
    """``returned`` is what ``Wlan_Disconnect`` returned (always 1)."""
    returned: int


@dataclass(frozen=True)
class Device:
    """A listed MS-DOS device name of vendor 0x168C."""
    name: str
    device_id: int
    supported: bool
    chosen: bool
    opens: bool


@dataclass(frozen=True)
class Adapter:
    """The device that a measurement would open."""
    device_id: int
    name: str
    opens: bool


@dataclass(frozen=True)
class Interface:
    """A wireless interface; ``state`` is a name such as ``connected`` or ``unknown(N)``."""
    guid: str
    description: str
    state: str


@dataclass(frozen=True)
class Status:
    """What the library would find, without measuring. ``device_list_read`` is False when the
    system's device-name list could not be read (then ``devices`` is empty); ``wlan_error`` is the
    wireless LAN API's code when the service could not be asked, else None."""
    device_list_read: bool
    devices: List[Device]
    adapter: Optional[Adapter]
    interfaces: List[Interface]
    wlan_error: Optional[int]


def evaluate(min_dbm, max_imbalance_db, measurements):
    """The verdict on two measurements (antenna 0, then antenna 1)."""
    if not all(m.adapter_found for m in measurements):
        return CheckResult(passed=False, adapter_found=False, min_dbm=min_dbm, max_imbalance_db=max_imbalance_db,
                           reasons=[Reason("no_adapter", "no supported adapter")])
    antennas = [AntennaLevel(m.antenna, m.rssi_dbm) for m in measurements]
    reasons = [Reason("below_min", f"antenna {a.antenna}: {a.rssi_dbm} dBm is {min_dbm - a.rssi_dbm} dB below "
                                   f"{min_dbm} dBm", antenna=a.antenna, by_db=min_dbm - a.rssi_dbm)
               for a in antennas if a.rssi_dbm < min_dbm]
    imbalance = abs(antennas[0].rssi_dbm - antennas[1].rssi_dbm)
    if max_imbalance_db is not None and imbalance > max_imbalance_db:
        reasons.append(Reason("imbalance", f"antennas differ by {imbalance} dB, over {max_imbalance_db} dB",
                              imbalance_db=imbalance))
    return CheckResult(passed=not reasons, adapter_found=True, min_dbm=min_dbm, max_imbalance_db=max_imbalance_db,
                       antennas=antennas, imbalance_db=imbalance, reasons=reasons)
