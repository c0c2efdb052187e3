#!/usr/bin/python3
"""Makes the game's asset pack: every picture, particle file, sound and the label font.

  assetgen.py [--out assets]                    write the pack (and tools/assetgen/manifest.txt)
  assetgen.py --check [--out assets]            regenerate into a temporary folder and compare
  assetgen.py --contact-sheet FILE              a grid of every picture of the pack with its name
  assetgen.py --jobs N                          worker processes (default: the number of cores)
  assetgen.py --web DIR                         the page's own pictures go there (default app/web/art)

The output is the same bytes on every run: no timestamps, seeded noise, fixed encoder settings,
names handled in sorted order.  --check exits 1 and names each differing, missing or extra file.
"""
import argparse
import filecmp
import os
import re
import sys
import tempfile
import time
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
PACK = os.path.relpath(os.path.join(HERE, "..", "..", "assets"))
WEB = os.path.relpath(os.path.join(HERE, "..", "..", "app", "web", "art"))
sys.path.insert(0, HERE)

import art_girl  # noqa: E402
import art_icons  # noqa: E402
import art_juice  # noqa: E402
import art_menus  # noqa: E402
import art_skate  # noqa: E402
import art_street  # noqa: E402
import art_ui  # noqa: E402
import draw  # noqa: E402
import names  # noqa: E402
import particles  # noqa: E402
import sounds  # noqa: E402

MANIFEST = os.path.join(HERE, "manifest.txt")
FONT_SRC = os.path.join(draw.FONT_DIR, "LiberationSans-Regular.ttf")
FONT_LICENSE_SRC = "/usr/share/doc/fonts-liberation2/copyright"


# ------------------------------------------------------------------ the catalogue
def picture_table():
    table = {}
    for module in (art_ui, art_girl, art_skate, art_juice, art_street, art_menus, particles):
        for name, fn, args in module.pictures():
            if name in table:
                raise SystemExit("picture made twice: " + name)
            table[name] = (fn, args)
    return table


PICTURES = picture_table()
COPIES = {  # files shipped as they are
    "arial.ttf": FONT_SRC,
    "fonts/LICENSE-LiberationSans.txt": FONT_LICENSE_SRC,
}


def catalogue():
    """Every file of the pack, name -> kind; checked against the names the game uses."""
    kinds = {}
    kinds.update((n, "png") for n in PICTURES)
    kinds.update((n, "plist") for n in particles.EFFECTS)
    kinds.update((n, "mp3") for n in sounds.SOUNDS)
    kinds.update((n, "copy") for n in COPIES)
    expected = names.all_names()
    missing, extra = sorted(expected - set(kinds)), sorted(set(kinds) - expected)
    if missing or extra:
        raise SystemExit("the generator does not match the game's names:\n  missing: %s\n  extra: %s"
                         % (missing, extra))
    for t in particles.texture_names():
        if t not in PICTURES:
            raise SystemExit("particle texture not generated: " + t)
    return kinds


def make(name, kind):
    """The bytes of one file."""
    if kind == "png":
        fn, args = PICTURES[name]
        return draw.png_bytes(fn(*args))
    if kind == "plist":
        return particles.plist_bytes(name)
    if kind == "mp3":
        return sounds.mp3_bytes(name)
    with open(COPIES[name], "rb") as f:
        return f.read()


def _job(item):
    name, kind = item
    return name, make(name, kind)


def generate(out, jobs):
    kinds = catalogue()
    # the slow files first, so that the workers finish together
    order = sorted(kinds, key=lambda n: (kinds[n] != "mp3", n))
    os.makedirs(out, exist_ok=True)
    with ProcessPoolExecutor(max_workers=jobs) as pool:
        for name, data in pool.map(_job, [(n, kinds[n]) for n in order], chunksize=4):
            path = os.path.join(out, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    return sorted(kinds)


def write_manifest(file_names):
    with open(MANIFEST, "w") as f:
        f.write("".join(n + "\n" for n in sorted(file_names)))


def pack_files(root):
    found = []
    for base, dirs, files in os.walk(root):
        dirs.sort()
        for fn in sorted(files):
            found.append(os.path.relpath(os.path.join(base, fn), root).replace(os.sep, "/"))
    return sorted(found)


def compare(reference, fresh):
    """Differences between the pack at `reference` and a fresh one: a list of lines."""
    ref, new = set(pack_files(reference)), set(pack_files(fresh))
    lines = []
    for n in sorted(ref | new):
        if n not in ref:
            lines.append("missing: " + n)
        elif n not in new:
            lines.append("extra: " + n)
        elif not filecmp.cmp(os.path.join(reference, n), os.path.join(fresh, n), shallow=False):
            lines.append("differs: " + n)
    return lines


# ------------------------------------------------------------------ the page's own pictures
def generate_web(pack, out):
    """The page's icons and hint, drawn from the pack at `pack`, into `out`; their names."""
    os.makedirs(out, exist_ok=True)
    made = art_icons.make(pack)
    for name, image in made.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw.png_bytes(image))
    return sorted(made)


# ------------------------------------------------------------------ contact sheet
def contact_sheet(pack, path):
    from PIL import Image, ImageDraw
    def natural(n):
        return [int(p) if p.isdigit() else p.lower() for p in re.split(r"(\d+)", n)]
    pics = sorted((n for n in pack_files(pack) if n.endswith(".png")), key=natural)
    cw, ch, th, cols = 170, 168, 128, 12
    rows = (len(pics) + cols - 1) // cols
    sheet = Image.new("RGB", (cols * cw, rows * ch + 40), (250, 250, 252))
    d = ImageDraw.Draw(sheet)
    title = draw.font(22)
    small = draw.font(11, bold=False)
    d.text((10, 8), "Asset pack: %d pictures (thumbnails on a checker board; sizes in design units)" % len(pics),
           font=title, fill=draw.OUT)
    checker = Image.new("RGB", (th, th), (255, 255, 255))
    cd = ImageDraw.Draw(checker)
    for y in range(0, th, 8):
        for x in range(0, th, 8):
            if (x + y) // 8 % 2:
                cd.rectangle((x, y, x + 7, y + 7), fill=(226, 226, 234))
    for i, n in enumerate(pics):
        x, y = (i % cols) * cw, (i // cols) * ch + 40
        with Image.open(os.path.join(pack, n)) as im:
            im = im.convert("RGBA")
            size = im.size
            im.thumbnail((th, th), Image.BOX)
            cell = checker.copy().convert("RGBA")
            cell.alpha_composite(im, ((th - im.width) // 2, (th - im.height) // 2))
        sheet.paste(cell.convert("RGB"), (x + (cw - th) // 2, y + 2))
        label = n[:-4]
        lines = [label[:27], label[27:54]] if len(label) > 27 else [label]
        for k, line in enumerate(lines):
            d.text((x + cw // 2, y + th + 6 + k * 12), line, font=small, fill=draw.OUT, anchor="mt")
        d.text((x + cw - 4, y + 4), "%dx%d" % size, font=small, fill=(120, 100, 130), anchor="rt")
    sheet = sheet.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    sheet.save(path, "PNG", optimize=False, compress_level=9)
    return len(pics)


# ------------------------------------------------------------------ command line
def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", help="the pack folder (default: the repository's assets)")
    ap.add_argument("--check", action="store_true", help="regenerate into a temporary folder and compare")
    ap.add_argument("--contact-sheet", metavar="FILE", help="write a grid of every picture with its name")
    ap.add_argument("--web", help="the page's own pictures (default: app/web/art)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="worker processes")
    a = ap.parse_args(argv)
    pack = a.out or PACK
    web = a.web or WEB
    start = time.time()
    if a.check:
        with tempfile.TemporaryDirectory(prefix="assetgen-") as tmp:
            fresh = os.path.join(tmp, "pack")
            file_names = generate(fresh, a.jobs)
            problems = compare(pack, fresh)
            fresh_web = os.path.join(tmp, "web")
            generate_web(fresh, fresh_web)
            problems += [p.replace(": ", ": %s/" % web, 1) for p in compare(web, fresh_web)]
            with open(MANIFEST) as f:
                if f.read() != "".join(n + "\n" for n in file_names):
                    problems.append("differs: " + os.path.relpath(MANIFEST))
            if a.contact_sheet:
                sheet = os.path.join(tmp, "sheet.png")
                contact_sheet(fresh, sheet)
                if not os.path.exists(a.contact_sheet) or not filecmp.cmp(sheet, a.contact_sheet, shallow=False):
                    problems.append("differs: " + a.contact_sheet)
        for p in problems:
            print(p)
        if problems:
            print("assetgen check: %d files differ, are missing or are extra, of %d (%.1f s)"
                  % (len(problems), len(file_names), time.time() - start))
            return 1
        print("assetgen check: all %d files identical (%.1f s)" % (len(file_names), time.time() - start))
        return 0
    if a.out or not a.contact_sheet:
        file_names = generate(pack, a.jobs)
        for n in sorted(set(pack_files(pack)) - set(file_names)):
            print("not part of the pack (left in place): " + n)
        write_manifest(file_names)
        web_names = generate_web(pack, web)
        print("assetgen: wrote %d files to %s and %d to %s (%.1f s)"
              % (len(file_names), pack, len(web_names), web, time.time() - start))
    if a.contact_sheet:
        count = contact_sheet(pack, a.contact_sheet)
        print("assetgen: contact sheet of %d pictures in %s" % (count, a.contact_sheet))
    return 0


if __name__ == "__main__":
    sys.exit(main())
