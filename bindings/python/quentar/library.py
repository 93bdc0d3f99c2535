"""QUENTAR through ctypes: QUENTAR.dll in a 32-bit interpreter on Windows, libquentar.so on Linux."""
import ctypes
import os
import struct
import sys

from .program import Program
from .results import ConnectResult, DisconnectResult, Measurement, evaluate

# GetAntRSSI leaves its result alone when no adapter is found. A value that survives two calls with
# different values in place was never written.
_UNTOUCHED = (-0x21524111, 0x5EED5EED)


class LibraryNotLoadable(OSError):
    """The library could not be loaded into this interpreter."""


def default_library_name():
    return "QUENTAR.dll" if sys.platform == "win32" else "libquentar.so"


def load(path=None):
    """Loads the library (cdecl exports) and declares the three functions' signatures."""
    if sys.platform == "win32" and struct.calcsize("P") != 4:
        raise LibraryNotLoadable("QUENTAR.dll is a 32-bit DLL: a 64-bit interpreter reaches it through the "
                                 "quentar program (quentar.Program)")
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

    The library exports no way to ask what it would find, so ``status`` asks the station program:
    ``program`` (a ``Program``), by default the one that a bundle has beside the library."""

    def __init__(self, path=None, program=None, dll=None):
        self._dll = dll if dll is not None else load(path)
        self._program = program or Program(_program_beside(path))

    def measure(self, antenna):
        """Measures antenna 0 or 1 (about half a second)."""
        # The library takes any other value for antenna 1; the program, and so this package, refuse it.
        if antenna not in (0, 1) or isinstance(antenna, bool):
            raise ValueError(f"antenna {antenna!r}: expected 0 or 1")
        for value in _UNTOUCHED:
            result = ctypes.c_int(value)
            self._dll.GetAntRSSI(antenna, ctypes.byref(result))
            if result.value != value:
                return Measurement(antenna, True, result.value)
        return Measurement(antenna, False, None)

    def check(self, min_level, max_imbalance=None, record=None):
        """Measures both antennas and judges them against ``min_level`` and ``max_imbalance`` (dB). With a
        ``Record``, the station program judges what was measured here and keeps it in the station log."""
        if not _whole(min_level) or max_imbalance is not None and not (_whole(max_imbalance) and max_imbalance >= 0):
            raise ValueError(f"check({min_level!r}, {max_imbalance!r}): expected whole dBm and dB, a difference not "
                             "below 0")
        measured = [self.measure(0), self.measure(1)]
        if record is not None:
            return self._program.check(min_level, max_imbalance, record=record, measured=measured)
        return evaluate(min_level, max_imbalance, measured)

    def connect(self, name):
        """Connects the wireless interface to the open network ``name`` (up to about six seconds)."""
        returned = self._dll.Wlan_Connect(_encoded(name))
        return ConnectResult(name if isinstance(name, str) else name.decode(errors="replace"), returned == 1, returned)

    def disconnect(self):
        """Disconnects the wireless interface."""
        return DisconnectResult(self._dll.Wlan_Disconnect())

    def status(self):
        """What the library would find, without measuring, as the station program reports it."""
        return self._program.status()


def _whole(number):
    return isinstance(number, int) and not isinstance(number, bool)


def _program_beside(library_path):
    """The station program of the bundle the library came from: bin/ holds QUENTAR.dll and
    quentar.exe; natively lib/ holds libquentar.so and bin/ the program. Without a path, the one on PATH."""
    name = "quentar.exe" if sys.platform == "win32" else "quentar"
    if not library_path:
        return name
    folder = os.path.dirname(os.path.abspath(library_path))
    return os.path.join(folder, name) if sys.platform == "win32" else os.path.join(folder, os.pardir, "bin", name)
