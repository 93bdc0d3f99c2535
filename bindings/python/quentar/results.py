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
    """One antenna's measured signal, and the limits a check judged it by (None where none)."""
    antenna: int
    rssi_dbm: int
    min_dbm: Optional[int] = None
    max_dbm: Optional[int] = None


@dataclass(frozen=True)
class Reason:
    """Why a check did not pass. ``code`` is, for FAIL, ``below_min``, ``above_max`` or ``imbalance``; for
    INVALID (the values cannot be trusted), ``every_query_failed``, ``implausible``, ``selection_refused``,
    ``signal_query_failed`` or ``signal_answer_size``; or ``no_adapter``.

    ``text`` is for people; programs look at the code and the numbers."""
    code: str
    text: str
    antenna: Optional[int] = None
    by_db: Optional[int] = None
    imbalance_db: Optional[int] = None
    oid: Optional[str] = None
    bytes: Optional[int] = None
    expected_bytes: Optional[int] = None


@dataclass(frozen=True)
class LimitsFile:
    """The limits file a check was judged by, and its SHA-256 in hexadecimal."""
    path: str
    sha256: str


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
    """Both antennas judged: ``verdict`` is ``pass``, ``fail``, ``invalid`` (the values cannot be trusted:
    the driver failed or refused a request, or a value is one no antenna reads) or ``no_adapter``."""
    verdict: str
    passed: bool
    adapter_found: bool
    min_dbm: Optional[int]
    max_dbm: Optional[int]
    max_imbalance_db: Optional[int]
    plausible_min_dbm: int
    plausible_max_dbm: int
    limits_file: Optional[LimitsFile] = None
    antennas: List[AntennaLevel] = field(default_factory=list)
    imbalance_db: Optional[int] = None
    reasons: List[Reason] = field(default_factory=list)
    record: Optional[KeptRecord] = None  # when a Record was given


@dataclass(frozen=True)
class ConnectReason:
    """Why a connect did not succeed, as the wireless LAN service tells afterwards: ``code`` is one of
    ``service_not_running``, ``service_error`` (then ``wlan_error`` is the service's code),
    ``no_interface`` or ``not_connected`` (then ``state`` is the interface's last state)."""
    code: str
    text: str
    state: Optional[str] = None
    wlan_error: Optional[int] = None


@dataclass(frozen=True)
class ConnectResult:
    """``returned`` is what ``Wlan_Connect`` returned: 1 connected, 0 not after three attempts.

    ``interface`` (the interface the library used) and ``reason`` (when not connected) come from the
    station program, which asks the wireless LAN service after the attempt; the library exports no
    such question, so through ``Library`` both are None."""
    network: str
    connected: bool
    returned: int
    interface: Optional["Interface"] = None
    reason: Optional[ConnectReason] = None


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
