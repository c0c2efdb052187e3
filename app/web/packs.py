#!/usr/bin/env python3
"""The page's asset packs: the assets folder split into packs in the order the
screens want them (pack-order.txt), and the page with their names written in.

    packs.py ASSETS ORDER PAGE_IN SITE

writes SITE/assets-N.pack for N = 1, 2, ... and SITE/index.html (PAGE_IN with
@PLAYDAY_PACKS@ replaced by the packs' names and sizes, as JSON). Pack 1 holds
the first group of ORDER; the rest of the files, in ORDER's order and then by
name, fill packs of about PACK_BYTES each.

A pack is a 4-byte little-endian length, that many bytes of JSON naming its
files ([[name, size], ...], names relative to the assets folder), then the
files' bytes one after the other.
"""
import json
import os
import struct
import sys

PACK_BYTES = 1 << 20


def read_order(path):
    """The first group and the rest, as lists of names."""
    groups = {"first": [], "rest": []}
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = line[1:-1]
                if current not in groups:
                    raise SystemExit(f"{path}: unknown group {line}")
                continue
            if current is None:
                raise SystemExit(f"{path}: a name before any group: {line}")
            groups[current].append(line)
    return groups["first"], groups["rest"]


def all_files(root):
    out = []
    for folder, _, files in os.walk(root):
        for name in files:
            out.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return sorted(out)


def split(root, first, rest):
    """Lists of names, one a pack; names of ORDER no longer in the folder are left out."""
    present = all_files(root)
    have = set(present)
    seen = set()

    def take(names):
        out = []
        for n in names:
            if n in have and n not in seen:
                seen.add(n)
                out.append(n)
        return out

    packs = [take(first)]
    later = take(rest) + take(present)
    current, size = [], 0
    for n in later:
        s = os.path.getsize(os.path.join(root, n))
        if current and size + s > PACK_BYTES:
            packs.append(current)
            current, size = [], 0
        current.append(n)
        size += s
    if current:
        packs.append(current)
    return packs


def write_pack(root, names, path):
    table, blobs = [], []
    for n in names:
        with open(os.path.join(root, n), "rb") as f:
            b = f.read()
        table.append([n, len(b)])
        blobs.append(b)
    head = json.dumps(table, separators=(",", ":")).encode("utf-8")
    with open(path + ".tmp", "wb") as f:
        f.write(struct.pack("<I", len(head)))
        f.write(head)
        for b in blobs:
            f.write(b)
    os.replace(path + ".tmp", path)
    return os.path.getsize(path)


def main(argv):
    if len(argv) != 5:
        raise SystemExit(__doc__)
    root, order, page_in, site = argv[1:]
    first, rest = read_order(order)
    os.makedirs(site, exist_ok=True)
    for old in os.listdir(site):
        if old.startswith("assets-") and old.endswith(".pack"):
            os.remove(os.path.join(site, old))
    listed = []
    for i, names in enumerate(split(root, first, rest), start=1):
        name = f"assets-{i}.pack"
        listed.append({"file": name, "bytes": write_pack(root, names, os.path.join(site, name)), "files": len(names)})
    with open(page_in, encoding="utf-8") as f:
        page = f.read()
    if "@PLAYDAY_PACKS@" not in page:
        raise SystemExit(f"{page_in}: no @PLAYDAY_PACKS@ to write the packs' names into")
    page = page.replace("@PLAYDAY_PACKS@", json.dumps(listed, separators=(",", ":")))
    with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main(sys.argv)
