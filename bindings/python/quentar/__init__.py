"""QUENTAR from Python: measure both antennas of the Atheros adapter, check them against limits,
connect the wireless interface to an open network and see what the library would find.

Two ways reach the library, with the same results:

- ``Library``: ctypes on QUENTAR.dll (a 32-bit interpreter on Windows), QUENTAR64.dll (a 64-bit
  one: the bridge, which has the 32-bit library carry out each call) or libquentar.so (Linux, on
  the simulated machine);
- ``Program``: the station program ``quentar --json`` as a child process.

The module-level functions use ``Library`` (``QUENTAR64.dll``, the bridge, in a 64-bit interpreter on
Windows) where it can be loaded and otherwise ``Program``, the
station program from the search path; call ``use`` to choose. Every call blocks: a measurement of
one antenna 0.45 s (device 0x002A), 0.65 s (0x001C) or 0.95 s (0x002B), a connection up to about six
seconds. Make one call at a time.
"""
import sys

from .library import Library, LibraryNotLoadable
from .program import Program, ProgramError
from .results import (Adapter, AntennaLevel, CheckResult, ConnectReason, ConnectResult, Device, DisconnectResult,
                      Interface, KeptRecord, LimitsFile, Measurement, Reason, Record, Status)

try:
    from importlib.metadata import PackageNotFoundError, version as _version
    __version__ = _version("quentar")
except (ImportError, PackageNotFoundError):
    __version__ = None

_backend = None


def use(backend):
    """Makes ``backend`` (a ``Library`` or a ``Program``) the one the module-level functions use."""
    global _backend
    _backend = backend
    return backend


def backend():
    """The backend in use; the first call picks one."""
    if _backend is None:
        try:
            use(Library())
        except LibraryNotLoadable:
            # No library on the search path.
            use(Program("quentar.exe" if sys.platform == "win32" else "quentar"))
    return _backend


def measure(antenna):
    """The signal of antenna 0 or 1 as a ``Measurement``."""
    return backend().measure(antenna)


def check(min_level=None, max_imbalance=None, **limits):
    """Both antennas against ``min_level`` (dBm) and, if given, ``max_imbalance`` (dB) and the other limits
    of ``Program.check``: a ``CheckResult``, PASS, FAIL, INVALID or no adapter. With ``record=Record(...)``
    the check is kept in the station log as well."""
    return backend().check(min_level, max_imbalance, **limits)


def connect(name):
    """Connects to the open network ``name``: a ``ConnectResult``."""
    return backend().connect(name)


def disconnect():
    """Disconnects the wireless interface: a ``DisconnectResult``."""
    return backend().disconnect()


def status():
    """The adapters and interfaces the library would find, without measuring: a ``Status``."""
    return backend().status()


__all__ = ["Adapter", "AntennaLevel", "CheckResult", "ConnectReason", "ConnectResult", "Device", "DisconnectResult",
           "Interface", "KeptRecord", "Library", "LimitsFile", "LibraryNotLoadable", "Measurement", "Program",
           "ProgramError", "Reason", "Record", "Status", "backend",
           "check", "connect", "disconnect", "measure", "status", "use"]
