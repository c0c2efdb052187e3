#!/usr/bin/env python3
"""Plants faults of our own, one at a time, and tells which the tests catch.

Each fault in tools/mutants.toml is one line of code changed into a plausible
mistake. For each one this tool copies the working tree into a scratch folder
(build/mutate/src; the working tree itself is never touched), plants the fault,
builds incrementally and runs the suite the fault belongs to:

  ctest   the optimised build's ctest (all of it, or the fault's `labels`)
  web     the page tests in tests/web, against the scratch copy's page build
  assets  the asset generator's unit tests and its --check of the pack

A fault is "caught" when the build's tests fail (a fault that stops the build
is "broken": a bad entry to fix, not a catch), "missed" when they all pass,
"stale" when its original text is no longer in its file exactly once (the code
moved on: rewrite the entry), "timeout" when the suite ran past the limit
(counted as caught: a hang is seen). The report groups them by folder.

Not part of CI: a whole run takes a while. Run it before closing a round:

  tools/mutate.py                      # every ctest fault
  tools/mutate.py --suite web          # the page's faults
  tools/mutate.py --only engine-key-release-first-listener
  tools/mutate.py --folder juice --folder skating
  tools/mutate.py --suite assets       # the asset generator's faults
  tools/mutate.py --list               # what is planted, and the removed ones
  tools/mutate.py --verify             # is every original text still there, once?
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import time
import tomllib
from collections import OrderedDict
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
DATA = REPO / "tools" / "mutants.toml"
SCRATCH = REPO / "build" / "mutate"
SRC = SCRATCH / "src"
JOBS = "8"  # the machine is shared
SUITES = ("ctest", "web", "assets")
PYTHON = "/usr/bin/python3"  # the Debian one, with the generator's packages


def folder_of(path):
    """The folder a fault is counted under: engine/platform/<name> and app/web
    apart from their parents, else the top folder."""
    parts = path.split("/")
    if parts[:2] == ["engine", "platform"] and len(parts) > 3:
        return "/".join(parts[:3]) + "/"
    if parts[:2] == ["app", "web"]:
        return "app/web/"
    return parts[0] + "/"


def load(data_file):
    with open(data_file, "rb") as f:
        data = tomllib.load(f)
    mutants = data.get("mutant", [])
    seen = set()
    for m in mutants:
        for key in ("id", "file", "from", "to", "breaks"):
            if key not in m:
                sys.exit(f"{data_file}: a mutant without '{key}': {m}")
        if m["id"] in seen:
            sys.exit(f"{data_file}: two mutants named {m['id']}")
        seen.add(m["id"])
        if m["from"] == m["to"]:
            sys.exit(f"{data_file}: {m['id']} changes nothing")
        m.setdefault("suite", "ctest")
        if m["suite"] not in SUITES:
            sys.exit(f"{data_file}: {m['id']}: suite is one of {', '.join(SUITES)}, not {m['suite']}")
        m.setdefault("labels", [])
    return mutants, data.get("removed", [])


def run(cmd, cwd, timeout, env=None, log=None):
    """Runs cmd; returns (exit code or None on timeout, seconds)."""
    start = time.monotonic()
    with open(log, "ab") if log else open(os.devnull, "wb") as out:
        out.write(f"\n$ {' '.join(cmd)}\n".encode())
        out.flush()
        proc = subprocess.Popen(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, env=env,
                                start_new_session=True)
        try:
            rc = proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, 9)  # its own process group: the tests it started go too
            proc.wait()
            rc = None
    return rc, time.monotonic() - start


def sync_scratch():
    """Copies the working tree's files (tracked and new, not ignored) into the
    scratch folder. Unchanged files keep their times, so builds stay incremental."""
    files = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                           cwd=REPO, check=True, capture_output=True).stdout
    SRC.mkdir(parents=True, exist_ok=True)
    for name in files.decode().split("\0"):
        src, dst = REPO / name, SRC / name
        if not name or not src.is_file():
            continue
        if dst.is_file() and dst.stat().st_size == src.stat().st_size and dst.read_bytes() == src.read_bytes():
            continue
        dst.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(src, dst)
    # tests/web's tools, installed once in the working tree
    nm = REPO / "tests" / "web" / "node_modules"
    link = SRC / "tests" / "web" / "node_modules"
    if nm.is_dir() and not link.exists():
        link.symlink_to(nm)


_node_dir = None


def node_dir():
    """The folder of the Node.js the page's tests run on, installed in the working tree once."""
    global _node_dir
    if _node_dir is None:
        _node_dir = subprocess.run([str(REPO / "tools" / "web-setup.sh")], check=True, capture_output=True,
                                   text=True).stdout.strip()
    return _node_dir


def configure(suite, log):
    if suite == "assets":
        return
    preset = "release" if suite == "ctest" else "web"
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    rc, _ = run(["cmake", "--preset", preset], SRC, 600, env, log)
    if rc != 0:
        sys.exit(f"configuring the scratch copy failed; see {log}")


def build(suite, timeout, log):
    if suite == "assets":
        return 0, 0.0
    preset = "release" if suite == "ctest" else "web"
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    return run(["cmake", "--build", "--preset", preset, "-j", JOBS], SRC, timeout, env, log)


def test(suite, labels, timeout, log):
    if suite == "ctest":
        cmd = ["ctest", "--test-dir", "build/release", "-j", JOBS, "--timeout", str(timeout),
               "--stop-on-failure", "--output-on-failure"]
        if labels:
            cmd += ["-L", "^(" + "|".join(labels) + ")$"]
        return run(cmd, SRC, timeout * 3, log=log)
    if suite == "assets":
        rc, a = run([PYTHON, "-m", "unittest", "discover", "-s", "tools/assetgen", "-p", "test_*.py"], SRC,
                    timeout * 3, log=log)
        if rc != 0:
            return rc, a
        rc, b = run([PYTHON, "tools/assetgen/assetgen.py", "--check"], SRC, timeout * 3, log=log)
        return rc, a + b
    env = dict(os.environ, PATH=node_dir() + os.pathsep + os.environ.get("PATH", ""))
    return run(["node", "--test", "--test-concurrency=1"], SRC / "tests" / "web", timeout * 10, env, log)


def plant(m):
    """Plants the fault; returns the original bytes, or None when stale."""
    path = SRC / m["file"]
    if not path.is_file():
        return None
    text = path.read_text()
    if text.count(m["from"]) != 1:
        return None
    path.write_text(text.replace(m["from"], m["to"], 1))
    return text


def restore(m, text):
    # A fresh time stamp on the way back too: the next build recompiles it.
    (SRC / m["file"]).write_text(text)


def report(results, removed, out):
    by_folder = OrderedDict()
    for m, verdict, _ in results:
        by_folder.setdefault((m["suite"], folder_of(m["file"])), []).append((m, verdict))
    lines = []
    for suite in SUITES:
        rows = [(f, r) for (s, f), r in by_folder.items() if s == suite]
        if not rows:
            continue
        lines.append(f"suite {suite}")
        lines.append(f"  {'folder':<26}{'caught':>7}{'missed':>7}{'stale':>6}{'broken':>7}")
        tot = dict(caught=0, missed=0, stale=0, broken=0)
        for folder, rs in sorted(rows):
            n = {k: sum(1 for _, v in rs if (v == k or (k == "caught" and v == "timeout"))) for k in tot}
            for k in tot:
                tot[k] += n[k]
            lines.append(f"  {folder:<26}{n['caught']:>7}{n['missed']:>7}{n['stale']:>6}{n['broken']:>7}")
        judged = tot["caught"] + tot["missed"]
        share = f"{100 * tot['caught'] / judged:.0f} %" if judged else "-"
        lines.append(f"  {'total':<26}{tot['caught']:>7}{tot['missed']:>7}{tot['stale']:>6}{tot['broken']:>7}"
                     f"   caught {share} of {judged} judged")
    for verdict in ("missed", "stale", "broken"):
        named = [m for m, v, _ in results if v == verdict]
        if named:
            lines.append(f"{verdict}:")
            lines += [f"  {m['id']} ({m['file']}): {m['breaks']}" for m in named]
    lines.append(f"removed as equivalent: {len(removed)} (see {DATA.relative_to(REPO)})")
    text = "\n".join(lines) + "\n"
    out.write(text)
    return text


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--data", default=str(DATA), help="the list of faults (default tools/mutants.toml)")
    ap.add_argument("--suite", choices=SUITES, default="ctest", help="which faults to plant")
    ap.add_argument("--only", action="append", default=[], help="this fault only (repeatable)")
    ap.add_argument("--folder", action="append", default=[], help="faults in this folder only, e.g. engine/")
    ap.add_argument("--timeout", type=int, default=120, help="seconds a mutant's build or one test may take")
    ap.add_argument("--list", action="store_true", help="print the faults and the removed ones, plant nothing")
    ap.add_argument("--verify", action="store_true",
                    help="check that every fault's original text is in the working tree once; plant nothing")
    ap.add_argument("--json", help="also write each fault's verdict to this file")
    args = ap.parse_args()

    mutants, removed = load(args.data)
    chosen = [m for m in mutants if m["suite"] == args.suite or args.only]
    if args.only:
        chosen = [m for m in mutants if m["id"] in args.only]
        unknown = set(args.only) - {m["id"] for m in chosen}
        if unknown:
            sys.exit(f"no such fault: {', '.join(sorted(unknown))}")
    if args.folder:
        want = [f.rstrip("/") + "/" for f in args.folder]
        chosen = [m for m in chosen if any(folder_of(m["file"]).startswith(w) for w in want)]
    if args.verify:
        bad = 0
        for m in (m for m in mutants if not args.only or m["id"] in args.only):
            path = REPO / m["file"]
            n = path.read_text().count(m["from"]) if path.is_file() else 0
            if n != 1:
                bad += 1
                print(f"stale: {m['id']}: its original text is in {m['file']} {n} times, not once")
        print(f"{len(mutants) - bad} of {len(mutants)} faults can be planted; {len(removed)} removed")
        return 1 if bad else 0
    if args.list:
        for m in chosen:
            print(f"{m['id']:<48} {m['suite']:<6} {m['file']}: {m['breaks']}")
        for r in removed:
            print(f"removed {r['id']}: {r['why']}")
        return 0
    if not chosen:
        sys.exit("no faults chosen")
    suites = sorted({m["suite"] for m in chosen})

    SCRATCH.mkdir(parents=True, exist_ok=True)
    log = SCRATCH / "mutate.log"
    log.write_text("")
    sync_scratch()
    for suite in suites:
        configure(suite, log)
        rc, secs = build(suite, 1800, log)
        if rc != 0:
            sys.exit(f"the scratch copy does not build unplanted; see {log}")
        rc, secs = test(suite, [], args.timeout, log)
        if rc != 0:
            sys.exit(f"the {suite} suite fails with no fault planted; see {log}")
        print(f"unplanted {suite} suite passes ({secs:.0f} s)", flush=True)

    results = []
    for i, m in enumerate(chosen, 1):
        text = plant(m)
        if text is None:
            verdict, secs = "stale", 0.0
        else:
            try:
                rc, secs = build(m["suite"], args.timeout * 5, log)
                if rc != 0:
                    verdict = "broken"
                else:
                    rc, t = test(m["suite"], m["labels"], args.timeout, log)
                    secs += t
                    verdict = "timeout" if rc is None else ("missed" if rc == 0 else "caught")
            finally:
                restore(m, text)
        results.append((m, verdict, secs))
        print(f"[{i}/{len(chosen)}] {verdict:<7} {secs:5.0f} s  {m['id']}", flush=True)

    for suite in suites:  # the scratch build back to the unplanted code
        build(suite, 1800, log)
    print()
    report(results, removed, sys.stdout)
    if args.json:
        Path(args.json).write_text(json.dumps(
            [{"id": m["id"], "file": m["file"], "folder": folder_of(m["file"]), "suite": m["suite"],
              "verdict": v, "seconds": round(s, 1)} for m, v, s in results], indent=1) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
