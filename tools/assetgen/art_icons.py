"""The page's own pictures, outside the game's pack: the home-screen icons and the picture that
asks for the phone to be turned sideways.

They show the heroine as the main menu draws her ("Main_Charecter.png" of the pack just made),
so they follow her drawing.  `make(pack)` gives name -> picture; assetgen writes them into the
page's art folder (app/web/art), where the web build picks them up.
"""
import math
import os

from PIL import Image, ImageDraw

import draw
from draw import OUT, WHITE, Pic, mix

HEROINE = "Main_Charecter.png"
HEAD = (70, 15, 300, 245)  # her head and shoulders in that picture (pixels, top-down)
SKY_TOP, SKY_BOTTOM = (255, 214, 234), draw.PINK
THEME = "#ff70aa"  # draw.PINK, the colour the manifest and the page's theme-color name


def _head(pack, size):
    with Image.open(os.path.join(pack, HEROINE)) as im:
        return im.convert("RGBA").crop(HEAD).resize((size, size), Image.LANCZOS)


def _backdrop(size, radius):
    """A pink gradient square (corners cut to `radius`, 0: square) with a few sparkles."""
    grad = Image.new("RGBA", (size, size))
    g = ImageDraw.Draw(grad)
    for y in range(size):
        g.line((0, y, size, y), fill=mix(SKY_TOP, SKY_BOTTOM, y / max(1, size - 1)) + (255,))
    sparkles = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    g = ImageDraw.Draw(sparkles)
    for fx, fy, fr in ((0.17, 0.2, 0.06), (0.84, 0.26, 0.045), (0.8, 0.8, 0.05), (0.16, 0.76, 0.035)):
        cx, cy, r = fx * size, fy * size, fr * size
        pts = []
        for i in range(8):
            a = math.pi / 2 + i * math.pi / 4
            rr = r if i % 2 == 0 else r * 0.38
            pts.append((cx + rr * math.cos(a), cy - rr * math.sin(a)))
        g.polygon(pts, fill=(255, 255, 255, 230))
    grad.alpha_composite(sparkles)
    if radius <= 0:
        return grad
    mask = Image.new("L", (size * 4, size * 4), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, size * 4 - 1, size * 4 - 1), radius=radius * 4, fill=255)
    grad.putalpha(mask.resize((size, size), Image.LANCZOS))
    return grad


def icon(pack, size, share, radius):
    """The heroine's head and shoulders over the backdrop, `share` of the side, standing on its bottom."""
    out = _backdrop(size, radius)
    h = int(round(size * share))
    head = _head(pack, h)
    out.alpha_composite(head, ((size - h) // 2, size - h))
    return out


def _phone(pen, cx, cy, w, h, screen):
    pen.rect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, fill=(64, 52, 84), width=4, r=min(w, h) * 0.16)
    m = min(w, h) * 0.09
    side = max(w, h) * 0.1  # the bezel is wider at the phone's two ends
    if w > h:
        pen.rect(cx - w / 2 + side, cy - h / 2 + m, cx + w / 2 - side, cy + h / 2 - m, fill=screen, width=2, r=6)
        pen.circle(cx + w / 2 - side / 2, cy, m * 0.45, fill=(120, 106, 140), outline=None)
    else:
        pen.rect(cx - w / 2 + m, cy - h / 2 + side, cx + w / 2 - m, cy + h / 2 - side, fill=screen, width=2, r=6)
        pen.circle(cx, cy - h / 2 + side / 2, m * 0.45, fill=(120, 106, 140), outline=None)


def turn_hint(pack):
    """An upright phone, an arrow turning it, and the phone sideways with the heroine smiling on it."""
    w, h = 720, 400
    pic = Pic(w, h, centre=(w / 2, h / 2))
    pen = pic.pen
    _phone(pen, 140, 190, 120, 220, (170, 160, 190))
    # a turn, clockwise, from the upright phone's top over to the sideways one
    arc = [(330 + 190 * math.cos(math.radians(a)), 170 + 190 * math.sin(math.radians(a))) for a in range(130, 49, -5)]
    pen.line(arc, fill=WHITE, width=16)
    pen.line(arc, fill=draw.YELLOW, width=9)
    end, before = arc[-1], arc[-2]
    ang = math.atan2(end[1] - before[1], end[0] - before[0])
    tip = (end[0] + 34 * math.cos(ang), end[1] + 34 * math.sin(ang))
    left = (end[0] + 26 * math.cos(ang + math.pi / 2), end[1] + 26 * math.sin(ang + math.pi / 2))
    right = (end[0] + 26 * math.cos(ang - math.pi / 2), end[1] + 26 * math.sin(ang - math.pi / 2))
    pen.poly([tip, left, right], fill=draw.YELLOW, outline=WHITE, width=4)
    pw, ph = 330, 190
    _phone(pen, 520, 170, pw, ph, SKY_TOP)
    pic.paste(_head(pack, 150), 520, 170)
    pen.star(430, 215, 18, fill=draw.YELLOW, width=2.5)
    pen.star(612, 125, 14, fill=draw.YELLOW, width=2.5)
    return pic.finish()


def make(pack):
    """name -> picture, from the pack at `pack`."""
    return {
        "icon-192.png": icon(pack, 192, 0.82, 40),
        "icon-512.png": icon(pack, 512, 0.82, 108),
        # A maskable icon is cut by the phone to its own shape: she stays inside the middle 80 %.
        "icon-maskable-512.png": icon(pack, 512, 0.62, 0),
        "apple-touch-icon.png": icon(pack, 180, 0.7, 0),  # opaque: the phone rounds it itself
        "turn.png": turn_hint(pack),
    }
