#!/usr/bin/env python3
"""Keeps the build's program folder as the build left it.

  program-folder-digest.py snapshot FOLDER DIGEST   writes the digest of FOLDER
  program-folder-digest.py compare FOLDER DIGEST    exits 1, naming every file
                                                    added, removed or changed

The digest holds one line a file: its SHA-256 (or the target of a symbolic
link) and its path below FOLDER. The tests run after the snapshot and the
comparison after them, so a test that writes beside the program fails the run.
"""

import hashlib
import os
import sys


def digest(folder):
    entries = {}
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            if os.path.islink(path):
                entries[rel] = "link:" + os.readlink(path)
                continue
            h = hashlib.sha256()
            try:
                with open(path, "rb") as f:
                    for block in iter(lambda: f.read(1 << 20), b""):
                        h.update(block)
            except OSError as e:
                entries[rel] = "unreadable:" + (e.strerror or "error")
                continue
            entries[rel] = h.hexdigest()
    return entries


def write(entries, out):
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        for rel in sorted(entries):
            f.write(f"{entries[rel]}  {rel}\n")
    os.replace(tmp, out)


def read(path):
    entries = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            value, rel = line.split("  ", 1)
            entries[rel] = value
    return entries


def main(argv):
    if len(argv) != 4 or argv[1] not in ("snapshot", "compare"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    mode, folder, digest_file = argv[1:]
    if not os.path.isdir(folder):
        print(f"program-folder-digest: no folder {folder}", file=sys.stderr)
        return 2
    now = digest(folder)
    if mode == "snapshot":
        write(now, digest_file)
        print(f"program-folder-digest: {len(now)} files under {folder}")
        return 0
    try:
        before = read(digest_file)
    except OSError as e:
        print(f"program-folder-digest: cannot read the digest {digest_file}: {e.strerror}", file=sys.stderr)
        return 2
    added = sorted(set(now) - set(before))
    removed = sorted(set(before) - set(now))
    changed = sorted(rel for rel in set(now) & set(before) if now[rel] != before[rel])
    if not (added or removed or changed):
        print(f"program-folder-digest: the tests left the {len(now)} files under {folder} as built")
        return 0
    print(f"program-folder-digest: the tests changed the program folder {folder}:", file=sys.stderr)
    for kind, names in (("changed", changed), ("added", added), ("removed", removed)):
        for rel in names:
            print(f"  {kind}: {rel}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
