#!/usr/bin/env python3
"""The README's and the examples' commands, run as a newcomer would type them.

Every line of a fenced block in README.md that starts with `build/release/app/playday`, and the
command in the header of every script in examples/ (`#   playday ...`), runs from a fresh folder
that holds the checkout's examples/ and the built playday where the command names them. Each must
end with status 0, and what it says it writes (a trace, screenshots) must be there.

    readme_commands.py SOURCE_DIR PLAYDAY_BINARY
"""
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

PREFIX = "build/release/app/playday"


def readme_commands(readme):
    """The playday command lines of the README's fenced blocks, comments cut."""
    commands, fenced = [], False
    for line in readme.read_text().splitlines():
        if line.startswith("```"):
            fenced = not fenced
            continue
        if fenced and line.startswith(PREFIX):
            commands.append((f"README.md: {line.strip()}", shlex.split(line, comments=True)))
    return commands


def example_commands(examples):
    """The command each example script names in its header."""
    commands = []
    for script in sorted(examples.glob("*.play")):
        named = [l for l in script.read_text().splitlines() if re.match(r"#\s+playday\s", l)]
        if len(named) != 1:
            commands.append((f"{script.name}: names {len(named)} commands in its header, not one", None))
            continue
        words = shlex.split(named[0].lstrip("# "), comments=False)
        commands.append((f"{script.name}: {' '.join(words)}", [PREFIX] + words[1:]))
    return commands


def outputs(words):
    """What a command promises to leave behind: its trace file and its screenshots folder."""
    promised = []
    for flag in ("--trace", "--screenshots"):
        if flag in words:
            promised.append(words[words.index(flag) + 1])
    return promised


def main():
    source, binary = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]).resolve()
    commands = readme_commands(source / "README.md") + example_commands(source / "examples")
    failures = []
    if not any(name.startswith("README.md") for name, _ in commands):
        failures.append("README.md shows no playday command")
    for name, words in commands:
        if words is None:
            failures.append(name)
            continue
        with tempfile.TemporaryDirectory() as folder:
            home = pathlib.Path(folder)
            (home / "examples").symlink_to((source / "examples").resolve())
            (home / PREFIX).parent.mkdir(parents=True)
            (home / PREFIX).symlink_to(binary)
            try:
                run = subprocess.run(words, cwd=home, capture_output=True, text=True, timeout=600,
                                     env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
            except subprocess.TimeoutExpired:
                failures.append(f"{name}: still running after 600 s")
                continue
            if run.returncode != 0:
                failures.append(f"{name}: status {run.returncode}\n{run.stderr.strip()[-2000:]}")
                continue
            for path in outputs(words):
                target = home / path
                empty = not target.exists() or (target.is_dir() and not any(target.iterdir())) or \
                    (target.is_file() and target.stat().st_size == 0)
                if empty:
                    failures.append(f"{name}: left nothing at {path}")
            print(f"ok   {name}")
    for failure in failures:
        print(f"FAIL {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
