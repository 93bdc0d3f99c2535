"""QUENTAR from Python: measure both antennas of the Atheros adapter, check them against limits,
connect the wireless interface to an open network and see what the library would find.

Two ways reach the library, with the same results:

- ``Library``: ctypes on QUENTAR.dll (a 32-bit interpreter on Windows) or libquentar.so (Linux,
  on the simulated machine);
- ``Program``: the station program ``quentar --json`` as a child process, for a 64-bit interpreter
  on Windows, which cannot load a 32-bit DLL.

The module-level functions use ``Library`` where it can be loaded and ``Program`` otherwise; call
``use`` to choose. Every call blocks: a measurement about half a second, a connection up to about
six seconds. Make one call at a time.
"""
import struct
import sys

from .library import Library, LibraryNotLoadable
from .program import Program, ProgramError
from .results import (Adapter, AntennaLevel, CheckResult, ConnectResult, Device, DisconnectResult, Interface, KeptRecord, Measurement, Reason, Record, Status)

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
        wide = sys.platform == "win32" and struct.calcsize("P") != 4
        use(Program("quentar.exe") if wide else Library())
    return _backend


def measure(antenna):
    """The signal of antenna 0 or 1 as a ``Measurement``."""
    return backend().measure(antenna)


def check(min_level, max_imbalance=None, record=None):
    """Both antennas against ``min_level`` (dBm) and, if given, ``max_imbalance`` (dB): a ``CheckResult``.
    With a ``Record``, the check is kept in the station log as well."""
    return backend().check(min_level, max_imbalance, record=record)


def connect(name):
    """Connects to the open network ``name``: a ``ConnectResult``."""
    return backend().connect(name)


def disconnect():
    """Disconnects the wireless interface: a ``DisconnectResult``."""
    return backend().disconnect()


def status():
    """The adapters and interfaces the library would find, without measuring: a ``Status``."""
    return backend().status()


__all__ = ["Adapter", "AntennaLevel", "CheckResult", "ConnectResult", "Device", "DisconnectResult", "Interface",
           "KeptRecord", "Library", "LibraryNotLoadable", "Measurement", "Program", "ProgramError", "Reason", "Record", "Status", "backend",
           "check", "connect", "disconnect", "measure", "status", "use"]
