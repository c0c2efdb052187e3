#!/usr/bin/python3
"""Finishes the built page: its service worker and its precompressed files.

  site.py SITE --worker TEMPLATE [--state FILE] [--no-brotli]

Takes whatever files the build left in SITE:
- writes SITE/sw.js from TEMPLATE, with the build's version (a hash of the names and bytes of
  every file and of the template) and the list of files it keeps for playing offline;
- beside each file that compresses to at most 90 % of its size, writes FILE.gz (gzip -9, no name
  or time in it) and, when Debian's brotli tool is found, FILE.br (quality 11); copies left by an
  earlier build whose file is gone, or no longer worth it, are removed. FILE (default beside SITE)
  remembers what each copy was made from, so an unchanged file is not compressed again.
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

CODINGS = (".gz", ".br")
WORKER = "sw.js"
WORTH = 0.9
# Fetched by the browser only when the page is installed, never while it plays.
NOT_KEPT = {"art/icon-512.png", "art/icon-maskable-512.png"}


def site_files(site):
    found = []
    for base, dirs, files in os.walk(site):
        dirs.sort()
        for name in sorted(files):
            rel = os.path.relpath(os.path.join(base, name), site).replace(os.sep, "/")
            if not rel.endswith(CODINGS):
                found.append(rel)
    return sorted(found)


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def write_worker(site, template, files, hashes):
    with open(template, "rb") as f:
        text = f.read()
    h = hashlib.sha256(text)
    for name in files:
        h.update(name.encode() + b"\0" + hashes[name].encode() + b"\0")
    version = h.hexdigest()[:16]
    kept = [n for n in files if n not in NOT_KEPT]
    kept = ["./"] + [n for n in kept if n != "index.html"]  # the page itself as the browser asks for it
    body = text.decode().replace("'@VERSION@'", json.dumps(version)).replace("@FILES@", json.dumps(kept))
    path = os.path.join(site, WORKER)
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != body:  # the same build keeps its worker byte for byte
        with open(path, "w", encoding="utf-8") as f:
            f.write(body)
    return version


def stamp(path):
    """Size and time of a copy: one not as this step left it is made again."""
    try:
        st = os.stat(path)
    except OSError:
        return None
    return [st.st_size, st.st_mtime_ns]


def gzip_bytes(data):
    return gzip.compress(data, compresslevel=9, mtime=0)


def compress(site, files, hashes, state, brotli):
    """Writes the copies worth having; returns {file: {coding: size}} of those present."""
    made = {}
    for name in files:
        path = os.path.join(site, name)
        size = os.path.getsize(path)
        made[name] = {}
        for ext in CODINGS:
            copy = path + ext
            if ext == ".br" and not brotli:
                if os.path.exists(copy):
                    os.remove(copy)
                continue
            key = name + ext
            seen = state.get(key, {})
            if seen.get("from") == hashes[name] and (
                    seen.get("size") is None or seen.get("copy") == stamp(copy)):
                n = seen.get("size")
            else:
                if ext == ".gz":
                    with open(path, "rb") as f:
                        data = gzip_bytes(f.read())
                    with open(copy + ".tmp", "wb") as f:
                        f.write(data)
                else:
                    subprocess.run([brotli, "-q", "11", "-f", "-n", "-o", copy + ".tmp", path], check=True)
                n = os.path.getsize(copy + ".tmp")
                if n <= WORTH * size:
                    os.chmod(copy + ".tmp", os.stat(path).st_mode & 0o777 | 0o444)
                    os.replace(copy + ".tmp", copy)
                else:
                    os.remove(copy + ".tmp")
                    n = None
                state[key] = {"from": hashes[name], "size": n}
            if n is None:
                if os.path.exists(copy):
                    os.remove(copy)
                continue
            # A copy is never older than its file: the server takes an older one for a leftover.
            st = os.stat(path)
            os.utime(copy, ns=(st.st_atime_ns, max(st.st_mtime_ns, os.stat(copy).st_mtime_ns)))
            state[key]["copy"] = stamp(copy)
            made[name][ext] = n
    return made


def remove_leftovers(site, files, state):
    live = set(files)
    for base, _, names in os.walk(site):
        for n in names:
            rel = os.path.relpath(os.path.join(base, n), site).replace(os.sep, "/")
            if rel.endswith(CODINGS) and rel[:-3] not in live:
                os.remove(os.path.join(base, n))
    for key in [k for k in state if k[:-3] not in live]:
        del state[key]


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("site")
    ap.add_argument("--worker", required=True, help="the service worker's template")
    ap.add_argument("--state", help="what the copies were made from (default: SITE/../site-compressed.json)")
    ap.add_argument("--no-brotli", action="store_true", help="gzip copies only")
    a = ap.parse_args(argv)
    site = os.path.abspath(a.site)
    state_file = a.state or os.path.join(os.path.dirname(site), os.path.basename(site) + "-compressed.json")
    try:
        with open(state_file) as f:
            state = json.load(f)
    except (OSError, ValueError):
        state = {}
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.exit("site.py: no index.html in " + a.site)
    files = [n for n in site_files(site) if n != WORKER]
    hashes = {n: digest(os.path.join(site, n)) for n in files}
    version = write_worker(site, a.worker, files, hashes)
    files.append(WORKER)
    hashes[WORKER] = digest(os.path.join(site, WORKER))
    brotli = None if a.no_brotli else shutil.which("brotli")
    remove_leftovers(site, files, state)
    made = compress(site, files, hashes, state, brotli)
    with open(state_file + ".tmp", "w") as f:
        json.dump(state, f, indent=1, sort_keys=True)
    os.replace(state_file + ".tmp", state_file)
    raw = sum(os.path.getsize(os.path.join(site, n)) for n in files)
    sent = {ext: sum(made[n].get(ext, os.path.getsize(os.path.join(site, n))) for n in files) for ext in CODINGS}
    print("site.py: version %s, %d files, %d bytes; sent gzip %d%s" % (
        version, len(files), raw, sent[".gz"], ", brotli %d" % sent[".br"] if brotli else " (no brotli tool)"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
