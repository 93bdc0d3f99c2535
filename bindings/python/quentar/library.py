"""QUENTAR through ctypes: QUENTAR.dll in a 32-bit interpreter on Windows, the bridge QUENTAR64.dll
(which has the 32-bit library carry out each call) in a 64-bit one, libquentar.so on Linux."""
import ctypes
import os
import struct
import sys

from .program import Program
from .results import ConnectResult, DisconnectResult, Measurement

# GetAntRSSI leaves its result alone when no adapter is found. A value that survives two calls with
# different values in place was never written.
_UNTOUCHED = (-0x21524111, 0x5EED5EED)

_SSID_MAX_BYTES = 32


class LibraryNotLoadable(OSError):
    """The library could not be loaded into this interpreter."""


def default_library_name():
    if sys.platform != "win32":
        return "libquentar.so"
    return "QUENTAR64.dll" if struct.calcsize("P") == 8 else "QUENTAR.dll"


def load(path=None):
    """Loads the library (cdecl exports) and declares the three functions' signatures."""
    try:
        dll = ctypes.CDLL(path or default_library_name())
    except OSError as error:
        raise LibraryNotLoadable(f"cannot load {path or default_library_name()}: {error}") from error
    dll.GetAntRSSI.argtypes = [ctypes.c_ushort, ctypes.POINTER(ctypes.c_int)]
    dll.GetAntRSSI.restype = ctypes.c_int
    dll.Wlan_Connect.argtypes = [ctypes.c_char_p]
    dll.Wlan_Connect.restype = ctypes.c_int
    dll.Wlan_Disconnect.argtypes = []
    dll.Wlan_Disconnect.restype = ctypes.c_int
    return dll


def _encoded(name):
    if isinstance(name, bytes):
        return name
    return name.encode("mbcs" if sys.platform == "win32" else "utf-8")


class Library:
    """The library in this process, loaded from ``path`` (by default by its name, from the
    system's search path); ``dll`` takes an already loaded one in its place.

    The library exports no way to ask what it would find or whether its driver can be trusted, so
    ``status`` and the verdict of ``check`` come from the station program: ``program`` (a ``Program``),
    by default the one that a bundle has beside the library."""

    def __init__(self, path=None, program=None, dll=None):
        self._dll = dll if dll is not None else load(path)
        self._program = program or Program(_program_beside(path))

    def measure(self, antenna):
        """Measures antenna 0 or 1: 0.45 s on device 0x002A, 0.65 s on 0x001C, 0.95 s on 0x002B."""
        # The library takes any other value for antenna 1; the program, and so this package, refuse it.
        if antenna not in (0, 1) or isinstance(antenna, bool):
            raise ValueError(f"antenna {antenna!r}: expected 0 or 1")
        for value in _UNTOUCHED:
            result = ctypes.c_int(value)
            self._dll.GetAntRSSI(antenna, ctypes.byref(result))
            if result.value != value:
                return Measurement(antenna, True, result.value)
        return Measurement(antenna, False, None)

    def check(self, min_level=None, max_imbalance=None, max_level=None, limits=None, plausible_min=None,
              plausible_max=None, record=None):
        """Measures both antennas here and has the station program judge them, as its ``check`` would:
        the program asks the driver whether it can be trusted and holds the values to the limits (the
        arguments of ``Program.check``), so both ways give the same verdict and refuse the same limits.
        With a ``Record``, the program keeps what was measured here in the station log."""
        limits = (min_level, max_imbalance, max_level, limits, plausible_min, plausible_max)
        # Limits the program refuses are refused before anything is measured; readings of no adapter
        # cost it no driver request.
        self._program.check(*limits, readings=[None, None])
        levels = [self.measure(0), self.measure(1)]
        return self._program.check(*limits, readings=[m.rssi_dbm if m.adapter_found else None for m in levels],
                                   record=record)

    def connect(self, name):
        """Connects the wireless interface to the open network ``name`` (up to about six seconds)."""
        encoded = _encoded(name)
        # As the program: an empty name or one the service cannot take never reaches the library.
        if not 1 <= len(encoded) <= _SSID_MAX_BYTES:
            raise ValueError(f"connect({name!r}): a network name has 1 to {_SSID_MAX_BYTES} bytes, not {len(encoded)}")
        returned = self._dll.Wlan_Connect(encoded)
        return ConnectResult(name if isinstance(name, str) else name.decode(errors="replace"), returned == 1, returned)

    def disconnect(self):
        """Disconnects the wireless interface."""
        return DisconnectResult(self._dll.Wlan_Disconnect())

    def status(self):
        """What the library would find, without measuring, as the station program reports it."""
        return self._program.status()


def _program_beside(library_path):
    """The station program of the bundle the library came from: bin/ holds QUENTAR.dll and
    quentar.exe, bin/x64 QUENTAR64.dll with both; natively lib/ holds libquentar.so and bin/ the program. Without a path, the one on PATH."""
    name = "quentar.exe" if sys.platform == "win32" else "quentar"
    if not library_path:
        return name
    folder = os.path.dirname(os.path.abspath(library_path))
    return os.path.join(folder, name) if sys.platform == "win32" else os.path.join(folder, os.pardir, "bin", name)
