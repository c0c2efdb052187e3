"""The juice-making level: kitchen, juicer, jar, fruits, flavours, bottle, straw, pointer hand.

Sizes follow the level's boxes (scene coordinates):
  lid "Cover.png" 180 x 50 at (527, 354): touch box 437..617 x 329..379
  jar "Juicer_Part_1/2.png" 200 x 200 at (536, 245): glass 215..345 high, touch box 436..636 x 145..345
  power button 84 x 64 at (529, 158); flavour buttons 160 x 200 (their centres are 181 apart)
  pop-up fruits 62 x 82 (their home places are 63..76 apart across, 84..112 down); juicer fruits
  100 x 100, drawn at 0.6; bottle 140 x 200, its cover 72 x 52 resting 81 above the bottle's
  centre, straw 60 x 160
The juicer mouth (503..603 x 364..464) lies right above the lid, where the fruits are dropped.
"""
import math

from draw import (BLACK, BROWN, CREAM, DARK_BROWN, DARK_GREEN, GOLD, GREEN, OUT, ORANGE, PINK,
                  PURPLE, RED, SKY, TEAL, WHITE, YELLOW, LIGHT_PINK, Pic, arc_points, dark, light,
                  smooth, with_alpha)
from art_ui import cloud, panel, plate

FLAVOUR_COLOURS = {1: (232, 48, 72), 2: (120, 200, 60), 3: (255, 146, 30), 4: (255, 214, 50)}


def _recipes():
    """The recipes by flavour, as the level plays them: read from its rules header."""
    import os
    import re
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "juice", "Juice_Rules.h")
    with open(header, encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("// recipes-begin"):text.index("// recipes-end")]
    rows = re.findall(r"\{\{([\d, ]+)\}, (\d+)\}", table)
    return {f: tuple(int(n) for n in fruits.split(","))[:int(needed)] for f, (fruits, needed) in enumerate(rows, 1)}


RECIPES = _recipes()
JAR = (536, 245)
# The pop-up fruits' home places are 63..76 apart across and 84..112 apart down: each fruit's
# picture (its touch box) is as large as that allows without two of them touching.
POPUP_FRUIT = (62, 82)
COVER_W, COVER_H = 72, 52  # the bottle's cap: on a 52-wide neck, 12 more than before each way


# ------------------------------------------------------------------ fruits (drawn in -50..50)
def fruit(pic, pen, i):
    if i == 1:  # strawberry
        pen.blob([(0, -46), (34, -6), (38, 22), (14, 34), (-14, 34), (-38, 22), (-34, -6)], fill=RED)
        for x, y in ((-16, 14), (2, 20), (18, 10), (-8, -4), (10, -8), (-20, -4), (0, -24), (22, -4)):
            pen.ellipse(x, y, 2.5, 4, fill=YELLOW, outline=None)
        for a in (-60, -20, 20, 60):
            pen.ellipse(14 * math.sin(math.radians(a)), 36, 12, 6, fill=GREEN, width=2)
        pen.line([(0, 38), (4, 50)], DARK_GREEN, 5)
    elif i == 2:  # banana
        outer = arc_points(6, 30, 50, 64, 200, 330, 20)
        inner = arc_points(10, 44, 40, 58, 320, 210, 20)
        pen.poly(outer + inner, fill=YELLOW)
        pen.line([outer[0], (outer[0][0] - 6, outer[0][1] + 6)], DARK_BROWN, 6)
        pen.circle(outer[-1][0], outer[-1][1], 3, fill=DARK_BROWN, outline=None)
    elif i == 3:  # orange
        pen.circle(0, -4, 42, fill=ORANGE)
        for x, y in ((-14, 8), (10, -14), (18, 12), (-18, -20), (0, 22)):
            pen.circle(x, y, 2, fill=dark(ORANGE, 0.2), outline=None)
        pen.ellipse(14, 40, 14, 7, fill=GREEN, width=2)
    elif i == 4:  # green apple
        pen.blob([(0, 30), (30, 36), (44, 6), (30, -34), (0, -40), (-30, -34), (-44, 6), (-30, 36)],
                 fill=(150, 210, 70))
        pen.line([(0, 30), (4, 48)], DARK_BROWN, 5)
        pen.ellipse(18, 44, 14, 6, fill=DARK_GREEN, width=2)
        pen.ellipse(-18, 12, 8, 12, fill=(200, 240, 150), outline=None)
    elif i == 5:  # mango
        pen.blob([(-36, -24), (-30, 26), (10, 42), (40, 20), (36, -22), (0, -42)], fill=(255, 178, 40))
        pen.ellipse(18, 14, 16, 14, fill=(250, 110, 60), outline=None)
        pen.ellipse(-30, 30, 12, 6, fill=GREEN, width=2)
    elif i == 6:  # lemon
        pen.blob([(-48, 0), (-28, 26), (0, 32), (28, 26), (48, 0), (28, -26), (0, -32), (-28, -26)],
                 fill=(255, 236, 80))
        pen.ellipse(-14, 10, 10, 6, fill=(255, 250, 190), outline=None)
    elif i == 7:  # peach
        pen.circle(0, -4, 40, fill=(255, 170, 140))
        pen.curve([(0, 34), (-8, 0), (0, -40)], dark((255, 170, 140), 0.2), 3)
        pen.ellipse(18, 38, 14, 7, fill=GREEN, width=2)
    elif i == 8:  # kiwi, cut open
        pen.circle(0, 0, 42, fill=(140, 100, 60))
        pen.circle(0, 0, 34, fill=(130, 200, 60), outline=None)
        pen.circle(0, 0, 12, fill=(240, 250, 200), outline=None)
        for k in range(12):
            a = math.radians(k * 30)
            pen.ellipse(20 * math.cos(a), 20 * math.sin(a), 2.5, 2.5, fill=BLACK, outline=None)
    elif i == 9:  # pineapple
        for a in (-40, -15, 10, 35):
            pen.blob([(0, 18), (a * 0.6 - 6, 30), (a, 54), (a * 0.6 + 6, 30)], fill=DARK_GREEN, width=2)
        pen.ellipse(0, -10, 30, 38, fill=(255, 200, 50))
        with pic.clip(pen, arc_points(0, -10, 29, 37, 0, 360, 30)) as p:
            for d in range(-60, 61, 16):
                p.line([(d - 40, -50), (d + 40, 30)], dark((255, 200, 50), 0.25), 2.5)
                p.line([(d + 40, -50), (d - 40, 30)], dark((255, 200, 50), 0.25), 2.5)
        pen.ellipse(0, -10, 30, 38, fill=None)
    elif i == 10:  # grapes
        pen.line([(0, 30), (2, 46)], DARK_BROWN, 5)
        for x, y in ((-22, 18), (0, 20), (22, 18), (-12, 0), (12, 0), (-24, -2), (24, -2), (0, -18),
                     (-12, -34), (12, -34), (0, -46)):
            if abs(x) <= 24:
                pen.circle(x, y + 6, 13, fill=(150, 210, 90), width=2.5)
        pen.ellipse(14, 40, 12, 6, fill=DARK_GREEN, width=2)
    elif i == 11:  # cherries
        pen.curve([(-18, -18), (-6, 20), (8, 46)], DARK_GREEN, 4)
        pen.curve([(20, -22), (14, 20), (8, 46)], DARK_GREEN, 4)
        pen.circle(-18, -24, 20, fill=(200, 20, 50))
        pen.circle(20, -28, 20, fill=(200, 20, 50))
        for x in (-24, 14):
            pen.circle(x, -18, 5, fill=WHITE, outline=None)
        pen.ellipse(16, 44, 12, 6, fill=GREEN, width=2)
    else:  # watermelon slice
        rind = arc_points(0, 22, 50, 50, 180, 360, 24)
        pen.poly(rind, fill=(70, 170, 70))
        pen.poly(arc_points(0, 22, 42, 42, 180, 360, 24), fill=(240, 240, 180), outline=None)
        pen.poly(arc_points(0, 22, 36, 36, 180, 360, 24), fill=(240, 60, 80), outline=None)
        for x, y in ((-18, 6), (0, -2), (18, 6), (-8, -14), (10, -14)):
            pen.ellipse(x, y, 3, 5, fill=BLACK, outline=None)
        pen.poly(rind, fill=None)


def fruit_pic(i, w, h):
    pic = Pic(w, h)
    fruit(pic, pic.fit((-52, -52, 52, 56), pad=1), i)
    return pic.finish()


# ------------------------------------------------------------------ kitchen
def kitchen_back():
    pic = Pic(1024, 768, (512, 384))
    pen = pic.pen
    pen.rect(0, 0, 1024, 768, fill=(255, 240, 200), outline=None)
    for x in range(0, 1024, 48):  # tiles behind the counter
        for y in range(200, 330, 48):
            pen.rect(x + 2, y + 2, x + 46, y + 46, fill=(220, 244, 246), outline=(190, 220, 226), width=2)
    pen.rect(0, 326, 1024, 336, fill=(190, 220, 226), outline=None)
    # window
    pen.rect(380, 440, 690, 700, fill=SKY, width=6, r=8)
    cloud(pen, 470, 620, 0.9)
    cloud(pen, 610, 520, 0.6)
    pen.line([(535, 440), (535, 700)], OUT, 6)
    for side, x in ((-1, 380), (1, 690)):
        pen.blob([(x, 714), (x + side * 70, 706), (x + side * 56, 420), (x, 400)], fill=PINK)
    pen.rect(360, 700, 710, 716, fill=BROWN, r=6)
    # shelf with jars on the left
    pen.rect(40, 520, 300, 536, fill=BROWN, r=4)
    for x, c in ((70, ORANGE), (130, GREEN), (190, RED), (250, YELLOW)):
        pen.rect(x - 22, 536, x + 22, 600, fill=light(c, 0.3), r=8)
        pen.rect(x - 24, 596, x + 24, 610, fill=c, r=4)
    pen.rect(60, 380, 280, 396, fill=BROWN, r=4)
    for x in (90, 150, 210, 250):
        fruit(pic, pic.fit((-52, -52, 52, 56), (x - 24, 396, x + 24, 446)), [3, 4, 6, 11][(x // 60) % 4])
    # clock on the right
    pen.circle(860, 620, 50, fill=WHITE, width=5)
    pen.line([(860, 620), (860, 655)], OUT, 5)
    pen.line([(860, 620), (885, 610)], OUT, 5)
    return pic.finish()


def kitchen_front():
    """The counter in front of the girl: top surface 120..200, front face below."""
    pic = Pic(1024, 768, (512, 384))
    pen = pic.pen
    pen.rect(0, 0, 1024, 130, fill=(250, 180, 200), outline=None)
    for x in range(10, 1024, 170):
        pen.rect(x, 14, x + 150, 104, fill=(255, 205, 222), width=3, r=10)
        pen.circle(x + 75, 92, 6, fill=GOLD, width=2)
    pen.poly([(-10, 120), (1034, 120), (1034, 200), (-10, 200)], fill=(245, 236, 226), width=4)
    pen.rect(-10, 116, 1034, 132, fill=(220, 200, 190), width=3)
    return pic.finish()


# ------------------------------------------------------------------ juicer
def base_pic():
    pic = Pic(220, 250, (534, 244))
    pen = pic.pen
    pen.poly([(449, 122), (619, 122), (609, 204), (459, 204)], fill=PINK, width=4)
    pen.rect(444, 119, 624, 132, fill=dark(PINK, 0.25), r=6)
    pen.rect(466, 194, 602, 210, fill=(120, 110, 130), r=6)  # socket for the jar
    with pic.glass() as g:
        g.poly([(462, 196), (480, 196), (472, 130), (456, 130)], fill=(255, 255, 255, 80), outline=None)
    return pic.finish()


def glass_outline(cx=536):
    """The jar's glass: 100 wide at the bottom (y 215), 140 at the top (y 345)."""
    return [(cx - 50, 215), (cx + 50, 215), (cx + 70, 345), (cx - 70, 345)]


def jar_back():
    pic = Pic(200, 200, JAR)
    with pic.glass() as g:
        g.poly(glass_outline(), fill=(200, 235, 255, 110), outline=None)
        g.ellipse(536, 345, 70, 8, fill=(170, 210, 235, 160), outline=None)
    pic.pen.line([(506, 218), (566, 218)], (150, 150, 170), 6)  # blades
    pic.pen.line([(536, 212), (536, 226)], (150, 150, 170), 5)
    return pic.finish()


def jar_front():
    pic = Pic(200, 200, JAR)
    pen = pic.pen
    pen.rect(482, 198, 590, 218, fill=(120, 110, 130), r=6)  # collar
    handle = [(602, 330), (622, 322), (624, 240), (592, 236)]  # stroke and all inside the picture (x <= 636)
    pen.line(smooth(handle, False, 8), OUT, 16)
    pen.line(smooth(handle, False, 8), (180, 220, 240), 10)
    with pic.glass() as g:
        g.poly([(495, 225), (506, 225), (520, 335), (505, 335)], fill=(255, 255, 255, 120), outline=None)
        g.poly([(578, 225), (583, 225), (598, 335), (592, 335)], fill=(255, 255, 255, 90), outline=None)
    q = glass_outline()
    pen.line(q + [q[0]], OUT, 4)
    for y in (250, 280, 310):
        pen.line([(552 + (y - 215) * 0.15, y), (566 + (y - 215) * 0.15, y)], (120, 150, 180), 3)
    return pic.finish()


def lid(hint=False):
    pic = Pic(180, 50, (527, 354))
    pen = pic.pen
    body = [(441, 331), (613, 331), (606, 358), (448, 358)]
    knob = (527, 366, 22, 11)
    if hint:
        with pic.glass() as g:
            g.poly(body, fill=(255, 255, 255, 90), outline=None)
            g.ellipse(*knob, fill=(255, 255, 255, 90), outline=None)
        pts = body + [body[0]]
        for a, b in zip(pts, pts[1:]):  # dashed outline
            n = int(math.hypot(b[0] - a[0], b[1] - a[1]) // 14)
            for k in range(0, n, 2):
                t0, t1 = k / n, (k + 1) / n
                pen.line([(a[0] + (b[0] - a[0]) * t0, a[1] + (b[1] - a[1]) * t0),
                          (a[0] + (b[0] - a[0]) * t1, a[1] + (b[1] - a[1]) * t1)], (120, 90, 140), 3)
        return pic.finish()
    pen.ellipse(*knob, fill=dark(PINK, 0.2))
    pen.poly(body, fill=PINK, width=3.5)
    pen.rect(437, 329, 617, 338, fill=dark(PINK, 0.25), r=4)
    return pic.finish()


def power_button(on):
    pic = Pic(84, 64)
    pen = pic.pen
    colour = GREEN if on else RED
    pen.ellipse(0, 0, 40, 30, fill=dark(colour, 0.3))
    pen.ellipse(0, 3, 37, 26, fill=colour, outline=None)
    pen.ellipse(0, 0, 40, 30, fill=None)
    pen.line(arc_points(0, 0, 14, 14, 120, 420, 20), WHITE, 5)
    pen.line([(0, 4), (0, 20)], WHITE, 5)
    if on:
        with pic.glass() as g:
            g.ellipse(0, 8, 30, 14, fill=(255, 255, 255, 90), outline=None)
    return pic.finish()


def juice_fill(pic, pen, colour, top):
    """Juice inside the jar's glass from its bottom up to height `top`."""
    def half(y):
        return 50 + (y - 215) * 20 / 130 - 3
    pts = [(536 - half(220), 220), (536 + half(220), 220)]
    for k in range(13):
        x = 536 + half(top) - k * 2 * half(top) / 12
        pts.append((x, top + 3 * math.sin(k * 1.3)))
    pen.poly(pts, fill=colour, width=3)


def jar_juice(f):
    pic = Pic(150, 190, (530, 294))
    juice_fill(pic, pic.pen, FLAVOUR_COLOURS[f], 326)
    with pic.glass() as g:
        g.ellipse(560, 300, 10, 18, fill=(255, 255, 255, 90), outline=None)
    return pic.finish()


def mix_frame(f, frame):
    colour = FLAVOUR_COLOURS[f]
    pic = Pic(150, 150, (530, 243))
    pen = pic.pen
    juice_fill(pic, pen, colour, 306)
    with pic.clip(pen, glass_outline()) as p:
        ph = frame * 0.9
        for k in range(4):
            a = ph + k * math.pi / 2
            pts = [(536 + (12 + 8 * s) * math.cos(a + s * 0.9), 262 + (10 + 6 * s) * math.sin(a + s * 0.9))
                   for s in range(8)]
            p.line(pts, light(colour, 0.45), 6)
        for k in range(6):
            a = ph * 1.7 + k
            p.circle(536 + 36 * math.cos(a), 256 + 24 * math.sin(a), 6, fill=dark(colour, 0.25), width=2)
        for k in range(5):
            p.circle(500 + k * 18, 290 + ((k + frame) % 2) * 8, 4, fill=WHITE, outline=None)
    return pic.finish()


def pour_frame(f, frame):
    colour = FLAVOUR_COLOURS[f]
    pic = Pic(80, 340, (210, 308))
    pen = pic.pen
    wob = 3 if frame == 1 else -3
    path = smooth([(240, 474), (214, 452), (202 + wob, 400), (200 - wob, 300), (200 + wob, 200), (200, 142)],
                  False, 10)
    pen.line(path, OUT, 20)
    pen.line(path, colour, 14)
    pen.line([(p[0] - 3, p[1]) for p in path[8:40]], light(colour, 0.5), 3)
    for k in range(4):
        y = 180 + ((k * 70 + frame * 35) % 280)
        pen.circle(200 + (12 if k % 2 else -12) + wob, y, 4, fill=colour, width=2)
    return pic.finish()


# ------------------------------------------------------------------ bottle (local coordinates, centre 0, 0)
BOTTLE = [(-55, -92), (-47, -100), (47, -100), (55, -92), (55, 30), (22, 55), (22, 72), (-22, 72), (-22, 55),
          (-55, 30)]


def bottle_back():
    pic = Pic(140, 200)
    with pic.glass() as g:
        g.poly(BOTTLE, fill=(210, 238, 255, 120), outline=None)
    return pic.finish()


def bottle_front():
    pic = Pic(140, 200)
    pen = pic.pen
    with pic.glass() as g:
        g.poly([(-44, -86), (-34, -86), (-34, 22), (-44, 22)], fill=(255, 255, 255, 120), outline=None)
        g.poly([(34, -80), (38, -80), (38, 10), (34, 10)], fill=(255, 255, 255, 90), outline=None)
    pen.poly(BOTTLE, fill=None, width=4)
    pen.rect(-26, 64, 26, 74, fill=None, width=3, r=3)
    pen.heart(0, -40, 14, fill=with_alpha(PINK, 255), width=2)
    return pic.finish()


def bottle_juice(f):
    """The juice that rises in the bottle; its picture lies 3 right of and 18 below the bottle."""
    pic = Pic(104, 144, (3, -18))
    inner = [(-49, -88), (-43, -94), (43, -94), (49, -88), (49, 28), (18, 52), (18, 54), (-18, 54), (-18, 52),
             (-49, 28)]
    pic.pen.poly(inner, fill=FLAVOUR_COLOURS[f], outline=None)
    with pic.glass() as g:
        g.poly([(-40, -80), (-32, -80), (-32, 18), (-40, 18)], fill=(255, 255, 255, 70), outline=None)
    return pic.finish()


def bottle_cover():
    """The cap, as large as its place allows: a child's finger has to find it beside the bottle."""
    pic = Pic(COVER_W, COVER_H)
    pen = pic.pen
    pen.rect(-34, -24, 34, 12, fill=PURPLE, r=8)
    for x in range(-26, 30, 8):
        pen.line([(x, -17), (x, 6)], dark(PURPLE, 0.3), 2.5)
    pen.rect(-24, 10, 24, 24, fill=light(PURPLE, 0.3), r=5)
    with pic.glass() as g:
        g.rect(-28, 2, 0, 9, fill=(255, 255, 255, 90), outline=None, r=3)
    return pic.finish()


def straw(pic, pen):
    path = [(-20, -78), (-20, 40), (-16, 56), (0, 68), (22, 74)]
    pen.line(path, OUT, 14)
    pen.line(path, WHITE, 9)
    for y in range(-70, 40, 18):
        pen.line([(-20, y), (-20, y + 8)], RED, 9, round_ends=False)
    pen.line([(-4, 64), (6, 70)], RED, 8, round_ends=False)


def straw_use():
    pic = Pic(60, 160)
    straw(pic, pic.pen)
    return pic.finish()


def straw_panel():
    pic = Pic(160, 90)
    pen = pic.pen
    pen.ellipse(0, -6, 76, 36, fill=LIGHT_PINK, width=3.5)
    pen.ellipse(0, -4, 56, 24, fill=WHITE, outline=light(PINK, 0.3), width=2)
    straw(pic, pic.fit((-34, -80, 30, 80), (-70, -30, 70, 44)))
    return pic.finish()


def pointer_hand():
    """A hand pointing down; the tip of its finger is the bottom of the picture."""
    pic = Pic(90, 120)
    pen = pic.pen
    pen.rect(-30, 4, 34, 52, fill=WHITE, r=18)  # palm
    for x in (-22, -6, 10):  # folded fingers
        pen.ellipse(x + 6, 0, 9, 12, fill=WHITE, width=2.5)
    pen.rect(14, -56, 34, 20, fill=WHITE, r=10)  # pointing finger
    pen.ellipse(36, 30, 10, 16, fill=WHITE, width=2.5)  # thumb
    pen.rect(-34, 46, 38, 60, fill=SKY, r=5)  # cuff
    return pic.finish()


# ------------------------------------------------------------------ flavours and the pop-up
def glass_of(pic, pen, f, cx, cy, s):
    colour = FLAVOUR_COLOURS[f]
    pen.poly([(cx - 30 * s, cy + 40 * s), (cx + 30 * s, cy + 40 * s), (cx + 22 * s, cy - 40 * s),
              (cx - 22 * s, cy - 40 * s)], fill=light(SKY, 0.7))
    pen.poly([(cx - 27 * s, cy + 26 * s), (cx + 27 * s, cy + 26 * s), (cx + 20 * s, cy - 36 * s),
              (cx - 20 * s, cy - 36 * s)], fill=colour, width=2)
    pen.line([(cx + 6 * s, cy + 10 * s), (cx + 20 * s, cy + 62 * s)], RED, 5 * s)


def flavour_button(f):
    pic = Pic(160, 200)
    pen = pic.pen
    colour = FLAVOUR_COLOURS[f]
    plate(pen, -78, -98, 78, 98, light(colour, 0.25), r=24, pic=pic)
    glass_of(pic, pen, f, 0, -22, 1.05)
    main = RECIPES[f][0]
    fruit(pic, pic.fit((-52, -52, 52, 56), (-60, 34, 4, 94)), main)
    fruit(pic, pic.fit((-52, -52, 52, 56), (0, 34, 64, 94)), RECIPES[f][1])
    return pic.finish()


def recipe_hint(f):
    pic = Pic(280, 60)
    pen = pic.pen
    pen.rect(-138, -28, 138, 28, fill=CREAM, r=14, width=3)
    fruits = RECIPES[f]
    step = 232 / (len(fruits) + 1)
    x = -116 + step / 2
    for i, n in enumerate(fruits):
        fruit(pic, pic.fit((-52, -52, 52, 56), (x - 20, -22, x + 20, 22)), n)
        pen.text(x + step / 2, 0, "+" if i < len(fruits) - 1 else "=", 22, fill=PURPLE, stroke=None)
        x += step
    glass_of(pic, pen, f, x, 0, 0.45)
    return pic.finish()


def flavour_backdrop():
    pic = Pic(1024, 768)
    with pic.glass() as g:
        g.rect(-512, -384, 512, 384, fill=(40, 20, 60, 150), outline=None)
        for i in range(24):
            g.star(-480 + (i * 173) % 960, -350 + (i * 97) % 700, 8, fill=(255, 255, 255, 90), outline=None)
    return pic.finish()


def juice_panel():
    pic = Pic(440, 560)
    pic.img.alpha_composite(panel(440, 560, ORANGE, inner=(255, 244, 214)).resize(pic.img.size))
    pen = pic.pen
    pen.rect(-150, 240, 150, 276, fill=PINK, r=18)
    pen.text(0, 258, "FLAVOUR", 28)
    return pic.finish()


def pictures():
    yield "Juice_bg_1.png", kitchen_back, ()
    yield "Juice_bg_2.png", kitchen_front, ()
    yield "Cover_Hint.png", lid, (True,)
    yield "Cover.png", lid, (False,)
    yield "Juicer_Part_3.png", base_pic, ()
    yield "Juicer_Part_2.png", jar_back, ()
    yield "Juicer_Part_1.png", jar_front, ()
    yield "Off_Button.png", power_button, (False,)
    yield "On_Button.png", power_button, (True,)
    yield "Back_Part.png", bottle_back, ()
    yield "Bottle_Front_Part.png", bottle_front, ()
    yield "Bottle_Cover.png", bottle_cover, ()
    yield "Bottle_Straw_Use.png", straw_use, ()
    yield "Bottle_Straw_Panel.png", straw_panel, ()
    yield "BURGER_MAKING_VIEW_POINTER_HAND.png", pointer_hand, ()
    yield "Flavour_Bg.png", flavour_backdrop, ()
    yield "Juice_Panel.png", juice_panel, ()
    yield "Fruit_Selection_Pop_Panel.png", panel, (330, 420, TEAL, (235, 255, 250))
    for f in range(1, 5):
        yield "Flevour_Selection_Pop_ (%d).png" % f, flavour_button, (f,)
        yield "Fruit_Floevours_%d.png" % f, jar_juice, (f,)
        yield "Fruit_Floevours_%d_Animation_1.png" % f, mix_frame, (f, 1)
        yield "Fruit_Floevours_%d_Animation_2.png" % f, mix_frame, (f, 2)
        yield "Fruit_Selection_Pop_hint_Hint_1 (%d).png" % f, recipe_hint, (f,)
        yield "Animation_Flovour_%d_ (1).png" % f, pour_frame, (f, 1)
        yield "Animation_Flovour_%d_ (2).png" % f, pour_frame, (f, 2)
        yield "Bottle_Flovour_%d.png" % f, bottle_juice, (f,)
    for i in range(1, 13):
        yield "Fruit_Selection_Pop_Fruit_ (%d).png" % i, fruit_pic, (i,) + POPUP_FRUIT
        yield "Juicer_Fruit_Use_ (%d).png" % i, fruit_pic, (i, 100, 100)
