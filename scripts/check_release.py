"""Checks the archives that scripts/release.sh wrote: the exact file list of each, the checksums
each carries, and the version resources and link time of the Windows programs.
Usage: check_release.py DIST VERSION
Exits non-zero after naming every difference as "expected X, got Y"."""
import hashlib
import io
import os
import sys
import tarfile
import zipfile

import pefile

SHARED = ["SHA256SUMS", "csharp/Quentar.cs", "doc/integration.md", "doc/station.md", "include/quentar.h",
          "include/quentar_version.h",
          "lib/cmake/QUENTAR/QUENTARConfig.cmake", "lib/cmake/QUENTAR/QUENTARConfigVersion.cmake",
          "python/pyproject.toml", "python/quentar-{version}-py3-none-any.whl", "python/quentar/__init__.py",
          "python/quentar/library.py", "python/quentar/program.py", "python/quentar/results.py"]
WIN32 = ["bin/QUENTAR.dll", "bin/quentar.exe", "lib/QUENTAR.def", "lib/QUENTAR.lib", "lib/libQUENTAR.dll.a",
         "bin/x64/QUENTAR64.dll", "bin/x64/QUENTAR.dll", "bin/x64/quentar.exe", "lib/x64/QUENTAR64.lib",
         "lib/x64/libQUENTAR64.dll.a"]
# The 64-bit hosts' folder carries the very files of bin/ that the bridge runs.
SAME_AS = {"bin/x64/QUENTAR.dll": "bin/QUENTAR.dll", "bin/x64/quentar.exe": "bin/quentar.exe"}
LINUX = ["bin/quentar", "lib/libquentar.so", "lib/libquentar_sim.so"]
# The Linux archive carries every example scenario of the tree.
SCENARIOS = sorted("share/quentar/scenarios/" + name for name in os.listdir(os.path.join(
    os.path.dirname(os.path.abspath(__file__)), os.pardir, "examples", "scenarios")) if name.endswith(".json"))
# name in the archive: (original file name, file type in the fixed part: VFT_APP 1, VFT_DLL 2)
VERSIONED = {"bin/QUENTAR.dll": ("QUENTAR.dll", 2),
             "bin/quentar.exe": ("quentar.exe", 1),
             "bin/x64/QUENTAR64.dll": ("QUENTAR64.dll", 2)}

failures = []


def expect(what, expected, actual):
    if expected != actual:
        failures.append(f"{what}: expected {expected!r}, got {actual!r}")


def check_list(archive, names, expected):
    missing = sorted(set(expected) - set(names))
    extra = sorted(set(names) - set(expected))
    expect(f"{archive}: files missing", [], missing)
    expect(f"{archive}: files not expected", [], extra)
    expect(f"{archive}: entries in name order", sorted(names), names)


def check_sums(archive, contents):
    listed = {}
    for line in contents["SHA256SUMS"].decode().splitlines():
        digest, name = line.split(None, 1)
        listed[name] = digest
    for name, data in contents.items():
        if name != "SHA256SUMS":
            expect(f"{archive}: SHA256SUMS line of {name}", hashlib.sha256(data).hexdigest(), listed.pop(name, None))
    expect(f"{archive}: SHA256SUMS lines of no file", [], sorted(listed))


def check_version_resource(name, data, version):
    original, file_type = VERSIONED[name]
    pe = pefile.PE(data=data)
    expect(f"{name}: link time stamp", 0, pe.FILE_HEADER.TimeDateStamp)
    strings = {}
    for info in getattr(pe, "FileInfo", [[]])[0]:
        for table in getattr(info, "StringTable", []):
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    expected = {"FileVersion": version, "ProductVersion": version, "OriginalFilename": original,
                "ProductName": "QUENTAR"}
    expect(f"{name}: version strings", expected, {k: strings.get(k) for k in expected})
    expect(f"{name}: has a FileDescription", True, bool(strings.get("FileDescription")))
    major, minor, patch = (int(part) for part in version.split("."))
    fixed = pe.VS_FIXEDFILEINFO[0] if hasattr(pe, "VS_FIXEDFILEINFO") else None
    expect(f"{name}: fixed file version", ((major << 16) | minor, patch << 16),
           (fixed.FileVersionMS, fixed.FileVersionLS) if fixed else None)
    expect(f"{name}: fixed product version", ((major << 16) | minor, patch << 16),
           (fixed.ProductVersionMS, fixed.ProductVersionLS) if fixed else None)
    expect(f"{name}: file type", file_type, fixed.FileType if fixed else None)


def read_zip(path):
    with zipfile.ZipFile(path) as archive:
        return {info.filename: archive.read(info) for info in archive.infolist()}


def read_tar_gz(path):
    with tarfile.open(path, "r:gz") as archive:
        return {member.name: archive.extractfile(member).read() for member in archive.getmembers()}


def main():
    dist, version = sys.argv[1], sys.argv[2]
    shared = [name.format(version=version) for name in SHARED]
    win32 = shared + WIN32
    linux = shared + LINUX + SCENARIOS
    for archive, read, expected in ((f"QUENTAR-{version}-win32.zip", read_zip, win32),
                                    (f"QUENTAR-{version}-linux-sim.tar.gz", read_tar_gz, linux)):
        contents = read(os.path.join(dist, archive))
        check_list(archive, list(contents), expected)
        check_sums(archive, contents)
        for name in VERSIONED:
            if name in contents:
                check_version_resource(name, contents[name], version)
        for copy, original in SAME_AS.items():
            if copy in contents and original in contents:
                expect(f"{archive}: {copy}", "the bytes of " + original,
                       "the bytes of " + original if contents[copy] == contents[original] else "other bytes")
    with open(os.path.join(dist, "SHA256SUMS"), encoding="utf-8") as sums:
        for line in sums:
            digest, archive = line.split()
            with open(os.path.join(dist, archive), "rb") as data:
                expect(f"SHA256SUMS: {archive}", digest, hashlib.sha256(data.read()).hexdigest())
    for failure in failures:
        print(failure)
    print(f"check_release: {'FAILED' if failures else 'the archives, their file lists and version resources'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
