"""Packs a folder into a zip or a gzipped tar that depends only on the files' contents: entries
sorted by name, every time the given one (seconds since 1970, UTC), owner root, modes 0644 and
0755 (for files that are executable).
Usage: pack.py FOLDER ARCHIVE.zip|ARCHIVE.tar.gz EPOCH"""
import gzip
import io
import os
import sys
import tarfile
import time
import zipfile


def files(folder):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            found.append((os.path.relpath(path, folder).replace(os.sep, "/"), path))
    return sorted(found)


def mode(path):
    return 0o755 if os.stat(path).st_mode & 0o100 else 0o644


def pack_zip(entries, archive, epoch):
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # zip times start in 1980
    with zipfile.ZipFile(archive, "w") as out:
        for name, path in entries:
            info = zipfile.ZipInfo(name, stamp)
            info.external_attr = (0o100000 | mode(path)) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            with open(path, "rb") as data:
                out.writestr(info, data.read(), compresslevel=9)


def pack_tar_gz(entries, archive, epoch):
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.PAX_FORMAT) as out:
        for name, path in entries:
            info = tarfile.TarInfo(name)
            info.size = os.path.getsize(path)
            info.mtime = epoch
            info.mode = mode(path)
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            with open(path, "rb") as data:
                out.addfile(info, data)
    with open(archive, "wb") as target, gzip.GzipFile(fileobj=target, mode="wb", mtime=0, filename="") as packed:
        packed.write(raw.getvalue())


def main():
    folder, archive, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
    entries = files(folder)
    if archive.endswith(".zip"):
        pack_zip(entries, archive, epoch)
    elif archive.endswith(".tar.gz"):
        pack_tar_gz(entries, archive, epoch)
    else:
        sys.exit(f"pack.py: {archive}: neither .zip nor .tar.gz")


if __name__ == "__main__":
    main()
