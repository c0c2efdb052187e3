"""Drawing helpers shared by every picture of the pack.

A picture is drawn on a `Pic`: a canvas measured in design units with y pointing up, rendered at
SS times the size and reduced with a box filter on `finish()`, which gives smooth edges while the
shapes stay flat.  A `Pen` maps the coordinates that a drawing function uses onto the canvas: the
identity pen draws in the canvas's own design coordinates (for worn layers these are the scene
coordinates of the screen, so that every layer of a character lines up), and `Pic.fit()` makes a
pen that shrinks a drawing into a box (panel thumbnails reuse the worn drawings this way).

Shapes are opaque unless drawn inside `with pic.glass() as pen:`, which composites a translucent
layer in one go (Pillow's drawing does not blend alpha onto a transparent canvas).
"""
import io
import math
import os
from contextlib import contextmanager

from PIL import Image, ImageChops, ImageDraw, ImageFont

SS = 2  # supersampling factor
LW = 3.0  # outline width in design units

FONT_DIR = "/usr/share/fonts/truetype/liberation2"
FONT_BOLD = os.path.join(FONT_DIR, "LiberationSans-Bold.ttf")
FONT_REGULAR = os.path.join(FONT_DIR, "LiberationSans-Regular.ttf")

# ------------------------------------------------------------------ palette
OUT = (62, 38, 70)  # the dark outline of every shape
WHITE = (255, 255, 255)
BLACK = (30, 24, 36)
SKIN = (255, 218, 188)
SKIN_SHADE = (244, 186, 160)
BLUSH = (255, 160, 170)
PINK = (255, 112, 170)
LIGHT_PINK = (255, 196, 222)
RED = (232, 58, 72)
ORANGE = (255, 150, 40)
YELLOW = (255, 214, 58)
GREEN = (96, 196, 80)
DARK_GREEN = (52, 138, 64)
TEAL = (40, 190, 190)
SKY = (120, 200, 255)
BLUE = (70, 130, 235)
PURPLE = (150, 92, 210)
LILAC = (200, 160, 240)
BROWN = (140, 84, 48)
DARK_BROWN = (92, 54, 34)
GREY = (150, 150, 165)
LIGHT_GREY = (215, 215, 228)
GOLD = (255, 196, 40)
DARK_GOLD = (214, 140, 20)
CREAM = (255, 246, 222)
CLEAR = (0, 0, 0, 0)

# ten item colours shared by dresses, gloves, helmets, shoes, laces, wheels
TEN = [PINK, RED, ORANGE, YELLOW, GREEN, TEAL, BLUE, PURPLE, (250, 250, 250), (70, 60, 90)]


def mix(a, b, t):
    """Blend colour a towards colour b by t (0..1)."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3)) + tuple(a[3:4])


def light(c, t=0.35):
    return mix(c, WHITE, t)


def dark(c, t=0.3):
    return mix(c, (20, 10, 30), t)


def with_alpha(c, a):
    return tuple(c[:3]) + (a,)


# ------------------------------------------------------------------ geometry helpers
def smooth(points, closed=True, steps=10):
    """Catmull-Rom curve through the points, as a list of points."""
    n = len(points)
    out = []
    last = n if closed else n - 1
    for i in range(last):
        p0 = points[(i - 1) % n] if closed or i > 0 else points[0]
        p1 = points[i]
        p2 = points[(i + 1) % n]
        p3 = points[(i + 2) % n] if closed or i + 2 < n else points[-1]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(
                0.5 * (2 * p1[k] + (-p0[k] + p2[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2
                       + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in range(2)))
    if not closed:
        out.append(points[-1])
    return out


def arc_points(cx, cy, rx, ry, a0, a1, steps=24):
    """Points on an elliptic arc from angle a0 to a1 (degrees, counter-clockwise from +x)."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def star_points(cx, cy, r_out, r_in, n=5, rot=90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_points(cx, cy, s):
    pts = []
    for i in range(48):
        t = 2 * math.pi * i / 48
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * s / 16, cy + y * s / 16))
    return pts


_fonts = {}


def font(size, bold=True):
    key = (int(size), bold)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(FONT_BOLD if bold else FONT_REGULAR, int(size))
    return _fonts[key]


# ------------------------------------------------------------------ pen and picture
class Pen:
    """Draws in a drawing's own coordinates: design point = (ox + k * x, oy + k * y)."""

    def __init__(self, pic, draw, k=1.0, ox=0.0, oy=0.0):
        self.pic, self.d, self.k, self.ox, self.oy = pic, draw, k, ox, oy

    def px(self, x, y):
        p = self.pic
        X, Y = self.ox + self.k * x, self.oy + self.k * y
        return ((X - p.left) * SS, (p.top - Y) * SS)

    def pts(self, points):
        return [self.px(x, y) for x, y in points]

    def lw(self, w):
        return max(1, int(round(w * SS * max(self.k, 0.55))))

    # shapes -----------------------------------------------------------
    def poly(self, points, fill=None, outline=OUT, width=LW):
        q = self.pts(points)
        if fill is not None:
            self.d.polygon(q, fill=fill)
        if outline is not None and width > 0:
            w = self.lw(width)
            self.d.line(q + [q[0]], fill=outline, width=w, joint="curve")
            r = w / 2
            for x, y in q[:: max(1, len(q) // 64)]:
                self.d.ellipse((x - r, y - r, x + r, y + r), fill=outline)

    def blob(self, points, fill=None, outline=OUT, width=LW, steps=10):
        """A closed smooth shape through the points."""
        self.poly(smooth(points, True, steps), fill, outline, width)

    def ellipse(self, cx, cy, rx, ry, fill=None, outline=OUT, width=LW):
        x0, y0 = self.px(cx - rx, cy + ry)
        x1, y1 = self.px(cx + rx, cy - ry)
        w = self.lw(width) if (outline is not None and width > 0) else 0
        self.d.ellipse((x0, y0, x1, y1), fill=fill, outline=outline if w else None, width=w)

    def circle(self, cx, cy, r, fill=None, outline=OUT, width=LW):
        self.ellipse(cx, cy, r, r, fill, outline, width)

    def rect(self, x0, y0, x1, y1, fill=None, outline=OUT, width=LW, r=0):
        a = self.px(min(x0, x1), max(y0, y1))
        b = self.px(max(x0, x1), min(y0, y1))
        w = self.lw(width) if (outline is not None and width > 0) else 0
        rr = r * SS * self.k
        if rr > 0:
            self.d.rounded_rectangle((a[0], a[1], b[0], b[1]), radius=rr, fill=fill,
                                     outline=outline if w else None, width=w)
        else:
            self.d.rectangle((a[0], a[1], b[0], b[1]), fill=fill, outline=outline if w else None, width=w)

    def line(self, points, fill=OUT, width=LW, round_ends=True):
        q = self.pts(points)
        w = self.lw(width)
        self.d.line(q, fill=fill, width=w, joint="curve")
        if round_ends:
            r = w / 2
            for x, y in (q[0], q[-1]):
                self.d.ellipse((x - r, y - r, x + r, y + r), fill=fill)

    def curve(self, points, fill=OUT, width=LW, steps=10):
        self.line(smooth(points, False, steps), fill, width)

    def star(self, cx, cy, r, fill=YELLOW, outline=OUT, width=LW, n=5, inner=0.45, rot=90):
        self.poly(star_points(cx, cy, r, r * inner, n, rot), fill, outline, width)

    def heart(self, cx, cy, s, fill=RED, outline=OUT, width=LW):
        self.poly(heart_points(cx, cy, s), fill, outline, width)

    def text(self, x, y, s, size, fill=WHITE, stroke=OUT, stroke_w=None, bold=True, anchor="mm"):
        f = font(size * SS * self.k, bold)
        sw = int(round((stroke_w if stroke_w is not None else max(2.0, size / 9)) * SS * self.k))
        self.d.text(self.px(x, y), s, font=f, fill=fill, anchor=anchor,
                    stroke_width=sw if stroke else 0, stroke_fill=stroke)


class Pic:
    """A w x h picture whose centre lies at design point `centre` (y up)."""

    def __init__(self, w, h, centre=(0, 0), bg=(0, 0, 0, 0)):
        self.w, self.h = int(w), int(h)
        self.cx, self.cy = centre
        self.left = self.cx - self.w / 2
        self.top = self.cy + self.h / 2
        self.bottom = self.cy - self.h / 2
        self.right = self.cx + self.w / 2
        self.img = Image.new("RGBA", (self.w * SS, self.h * SS), bg)
        self.pen = Pen(self, ImageDraw.Draw(self.img))

    def fit(self, box_src, box_dst=None, pad=0.0):
        """A pen that maps box_src (x0, y0, x1, y1 in a drawing's coordinates) centred into
        box_dst (design coordinates of this picture; the whole picture if None)."""
        if box_dst is None:
            box_dst = (self.left, self.bottom, self.right, self.top)
        sx0, sy0, sx1, sy1 = box_src
        dx0, dy0, dx1, dy1 = box_dst
        dw, dh = dx1 - dx0 - 2 * pad, dy1 - dy0 - 2 * pad
        k = min(dw / (sx1 - sx0), dh / (sy1 - sy0))
        ox = (dx0 + dx1) / 2 - k * (sx0 + sx1) / 2
        oy = (dy0 + dy1) / 2 - k * (sy0 + sy1) / 2
        return Pen(self, self.pen.d, k, ox, oy)

    @contextmanager
    def glass(self, pen=None):
        """Draw translucent shapes: they are composited onto the picture when the block ends."""
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        base = pen or self.pen
        yield Pen(self, ImageDraw.Draw(layer), base.k, base.ox, base.oy)
        self.img.alpha_composite(layer)

    @contextmanager
    def layer(self, pen=None):
        """Draw on a separate layer, composited onto the picture when the block ends; shapes
        drawn there with the fill CLEAR cut holes into what the layer holds."""
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        base = pen or self.pen
        d = ImageDraw.Draw(layer)
        yield Pen(self, d, base.k, base.ox, base.oy)
        self.img.alpha_composite(layer)

    @contextmanager
    def clip(self, pen, points):
        """Draw shapes that show only inside the polygon `points` (in `pen` coordinates)."""
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        mask = Image.new("L", self.img.size, 0)
        ImageDraw.Draw(mask).polygon(pen.pts(points), fill=255)
        yield Pen(self, ImageDraw.Draw(layer), pen.k, pen.ox, pen.oy)
        layer.putalpha(ImageChops.multiply(layer.getchannel("A"), mask))
        self.img.alpha_composite(layer)

    def gradient(self, x0, y0, x1, y1, c_top, c_bottom, pen=None):
        """A vertical gradient filling a rectangle (opaque)."""
        pen = pen or self.pen
        a = pen.px(x0, y1)
        b = pen.px(x1, y0)
        h = max(1, int(b[1] - a[1]))
        for i in range(h):
            c = mix(c_top, c_bottom, i / max(1, h - 1))
            pen.d.line((a[0], a[1] + i, b[0], a[1] + i), fill=c[:3] + (255,))

    def paste(self, image, x, y):
        """Alpha-composite a finished picture with its centre at design point (x, y)."""
        big = image.resize((image.width * SS, image.height * SS), Image.BICUBIC)
        px, py = self.pen.px(x, y)
        self.img.alpha_composite(big, (int(round(px - big.width / 2)), int(round(py - big.height / 2))))

    def finish(self):
        return self.img.resize((self.w, self.h), Image.BOX)


def png_bytes(image):
    """The PNG encoding of a finished picture: fixed encoder settings, no metadata."""
    buf = io.BytesIO()
    if image.mode == "RGBA" and image.getextrema()[3][0] == 255:
        image = image.convert("RGB")
    image.save(buf, "PNG", optimize=False, compress_level=9)
    return buf.getvalue()
