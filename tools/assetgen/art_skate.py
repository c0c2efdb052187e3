"""The roller skate of the skate dress-up level: five stacked layers and their panel items.

All layers share one canvas of 500 x 520 drawn at (507, 338) in scene coordinates, bottom to top:
back wheels (with the plate and trucks), shoe colour, laces, sticker, front wheels.  The places
match the flight targets of the level: shoe body (441, 379), laces (496, 460), sticker
(365, 414), front wheel (586, 175).
"""
import math

from draw import (BLUE, GOLD, GREEN, GREY, LIGHT_GREY, LILAC, ORANGE, OUT, PINK, PURPLE, RED, SKY,
                  TEAL, TEN, WHITE, YELLOW, Pic, arc_points, dark, light, smooth)
from art_girl import gem, thumb
from art_ui import button

SKATE = (500, 520, (507, 338))
WHEELS = [(405, 175), (586, 175)]
FAR_WHEELS = [(428, 190), (609, 190)]
WHEEL_R = 42

BOOT = [(322, 252), (314, 330), (320, 450), (328, 540), (336, 578), (520, 582), (530, 540), (538, 440),
        (560, 384), (612, 352), (664, 334), (692, 304), (698, 272), (692, 252)]


def shoe(pic, pen, n):
    colour = TEN[n - 1]
    shape = smooth(BOOT, True, 8)
    pen.poly(shape, fill=colour)
    with pic.clip(pen, shape) as p:
        p.rect(300, 538, 560, 600, fill=light(colour, 0.55), outline=None)  # padded collar
        p.blob([(610, 350), (700, 320), (720, 250), (640, 250), (600, 300)], fill=light(colour, 0.35),
               outline=None)  # toe cap
        p.blob([(470, 560), (530, 566), (546, 420), (560, 380), (500, 370), (470, 420)],
               fill=light(colour, 0.7) if n != 9 else LIGHT_GREY, outline=None)  # tongue
        p.line([(300, 538), (560, 538)], OUT, 2.5)
        if n % 2 == 0:
            for y in (300, 330):
                p.line([(316, y), (700, y - 40)], light(colour, 0.5), 6)
    pen.poly(shape, fill=None)
    pen.rect(312, 230, 700, 256, fill=WHITE if n != 9 else LIGHT_GREY, r=10)  # sole
    pen.rect(694, 214, 726, 250, fill=(90, 80, 100), r=8)  # toe stop


def laces(pic, pen, n):
    colour = TEN[n - 1] if n != 9 else (240, 240, 240)
    eyelets = [((482 + i * 6, 545 - i * 32), (538 + i * 6, 548 - i * 33)) for i in range(6)]
    w = 7 if n % 3 else 10
    for i in range(5):
        (l0, r0), (l1, r1) = eyelets[i], eyelets[i + 1]
        for a, b in ((l0, r1), (r0, l1)):
            pen.line([a, b], OUT, w + 4)
            pen.line([a, b], colour, w)
            if n % 2 == 0:
                m = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
                pen.circle(m[0], m[1], w / 2, fill=WHITE, outline=None)
    for l, r in eyelets:
        for x, y in (l, r):
            pen.circle(x, y, 5, fill=LIGHT_GREY, width=2)
    # bow at the top
    bx, by = 510, 560
    for side in (-1, 1):
        pen.blob([(bx, by), (bx + side * 34, by + 22), (bx + side * 40, by + 2), (bx + side * 30, by - 8)],
                 fill=colour)
        pen.curve([(bx, by), (bx + side * 14, by - 26), (bx + side * 24, by - 40)], OUT, w + 4)
        pen.curve([(bx, by), (bx + side * 14, by - 26), (bx + side * 24, by - 40)], colour, w)
    pen.circle(bx, by, 8, fill=colour)


STICKERS = ["star", "heart", "bolt", "flower", "smile", "rainbow", "crown", "note", "moon", "diamond"]
STICKER_COLOURS = [YELLOW, RED, ORANGE, PINK, YELLOW, SKY, GOLD, PURPLE, YELLOW, TEAL]


def sticker_shape(pen, kind, x, y, s, colour):
    if kind == "bolt":
        pen.poly([(x - s * 0.2, y + s), (x + s * 0.6, y + s), (x + s * 0.1, y + s * 0.15), (x + s * 0.6, y + s * 0.15),
                  (x - s * 0.5, y - s), (x - s * 0.05, y - s * 0.1), (x - s * 0.55, y - s * 0.1)], fill=colour)
    elif kind == "smile":
        pen.circle(x, y, s, fill=colour)
        pen.circle(x - s * 0.35, y + s * 0.25, s * 0.13, fill=OUT, outline=None)
        pen.circle(x + s * 0.35, y + s * 0.25, s * 0.13, fill=OUT, outline=None)
        pen.line(arc_points(x, y, s * 0.55, s * 0.5, 200, 340, 12), OUT, 3)
    elif kind == "rainbow":
        for i, c in enumerate((RED, ORANGE, YELLOW, GREEN, BLUE)):
            r = s - i * s * 0.16
            pen.poly(arc_points(x, y - s * 0.4, r, r, 0, 180, 20) + arc_points(x, y - s * 0.4, r - s * 0.16,
                                                                            r - s * 0.16, 180, 0, 20),
                     fill=c, width=1.5)
    elif kind == "crown":
        pen.poly([(x - s, y - s * 0.6), (x - s, y + s * 0.5), (x - s * 0.5, y), (x, y + s * 0.8),
                  (x + s * 0.5, y), (x + s, y + s * 0.5), (x + s, y - s * 0.6)], fill=colour)
        pen.circle(x, y - s * 0.2, s * 0.18, fill=RED, width=1.5)
    elif kind == "note":
        pen.line([(x - s * 0.3, y - s * 0.6), (x - s * 0.3, y + s * 0.8), (x + s * 0.6, y + s * 0.55),
                  (x + s * 0.6, y - s * 0.3)], OUT, 6)
        pen.ellipse(x - s * 0.5, y - s * 0.65, s * 0.32, s * 0.24, fill=colour)
        pen.ellipse(x + s * 0.4, y - s * 0.35, s * 0.32, s * 0.24, fill=colour)
    else:
        gem(pen, kind, x, y, s, colour)


def sticker(pic, pen, n):
    x, y = 365, 414
    pen.circle(x, y, 34, fill=WHITE, width=2.5)
    sticker_shape(pen, STICKERS[n - 1], x, y, 24, STICKER_COLOURS[n - 1])


def wheel(pen, x, y, colour, n, r=WHEEL_R):
    pen.circle(x, y, r, fill=colour)
    pen.circle(x, y, r * 0.78, fill=None, outline=dark(colour, 0.2), width=2.5)
    if n % 3 == 1:
        for i in range(6):
            a = math.radians(i * 60 + 15)
            pen.line([(x + r * 0.42 * math.cos(a), y + r * 0.42 * math.sin(a)),
                      (x + r * 0.7 * math.cos(a), y + r * 0.7 * math.sin(a))], light(colour, 0.5), 4)
    elif n % 3 == 2:
        for i in range(8):
            a = math.radians(i * 45)
            pen.circle(x + r * 0.6 * math.cos(a), y + r * 0.6 * math.sin(a), 4, fill=WHITE, outline=None)
    else:
        pen.star(x, y, r * 0.7, fill=light(colour, 0.45), width=2)
    pen.circle(x, y, r * 0.36, fill=LIGHT_GREY)
    pen.circle(x, y, r * 0.12, fill=GREY, width=2)


def wheel_colour(n):
    return TEN[n - 1] if n != 9 else (235, 235, 240)


def wheels_back(pic, pen, n):
    colour = dark(wheel_colour(n), 0.3)
    for x, y in FAR_WHEELS:
        wheel(pen, x, y, colour, n)
    pen.rect(340, 214, 672, 234, fill=LIGHT_GREY, r=6)  # plate
    for (x, y) in WHEELS:  # trucks
        pen.poly([(x - 30, 216), (x + 30, 216), (x + 10, y + 6), (x - 10, y + 6)], fill=GREY)


def wheels_front(pic, pen, n):
    for x, y in WHEELS:
        wheel(pen, x, y, wheel_colour(n), n)


def whole_skate(pic, pen, shoe_n=1, lace_n=1, sticker_n=1, wheel_n=1):
    wheels_back(pic, pen, wheel_n)
    shoe(pic, pen, shoe_n)
    laces(pic, pen, lace_n)
    sticker(pic, pen, sticker_n)
    wheels_front(pic, pen, wheel_n)


SKATE_BOX = (300, 120, 730, 600)


def layer(fn, n):
    w, h, c = SKATE
    pic = Pic(w, h, c)
    fn(pic, pic.pen, n)
    return pic.finish()


# The skate's side panel (y 95..485) holds its five slots at y 451..149: each tile runs from 33
# below its slot to 20 above, so the top one sits 14 under the frame's edge and the bottom one 21
# over it.  The lock badge covers a tile's top right corner (x 4..44, y 2..31 of the slot), so
# the item is drawn inside the tile's left part and stays in view beside it.
SKATE_TILE = (-33, 20)
SKATE_ITEM = (-50, -32, 2, 19)


def panel_item(kind, n):
    colour = TEN[n - 1] if n != 9 else LILAC
    where = dict(tile_y=SKATE_TILE, item_box=SKATE_ITEM)
    if kind == "shoe":
        return thumb(120, 68, colour, SKATE_BOX, lambda pic, pen: whole_skate(pic, pen, shoe_n=n), pad=3, **where)
    if kind == "lace":
        def item(pic, pen):
            pen.blob([(470, 560), (530, 566), (546, 420), (560, 380), (500, 370), (470, 420)], fill=WHITE)
            laces(pic, pen, n)
        return thumb(120, 68, colour, (440, 360, 580, 610), item, pad=3, **where)
    if kind == "sticker":
        return thumb(120, 68, STICKER_COLOURS[n - 1], (325, 374, 405, 454), lambda pic, pen: sticker(pic, pen, n),
                     pad=4, **where)
    return thumb(120, 68, wheel_colour(n) if n != 9 else LILAC, (540, 128, 632, 222),
                 lambda pic, pen: wheels_front(pic, pen, n), pad=3, **where)


def icon_of(kind):
    def draw(pic, pen, box):
        src = {"shoe": SKATE_BOX, "lace": (440, 360, 580, 610), "sticker": (325, 374, 405, 454),
               "wheel": (540, 128, 632, 222)}[kind]
        p = pic.fit(src, box)
        if kind == "shoe":
            whole_skate(pic, p, shoe_n=1)
        elif kind == "lace":
            p.blob([(470, 560), (530, 566), (546, 420), (560, 380), (500, 370), (470, 420)], fill=WHITE)
            laces(pic, p, 2)
        elif kind == "sticker":
            sticker(pic, p, 1)
        else:
            wheel(p, 586, 175, YELLOW, 1)
    return draw


def pictures():
    yield "Sketing_Dressup_Use_Wheel_Back_ (1).png", layer, (wheels_back, 1)
    for n in range(1, 11):
        yield "Sketing_Dressup_Use_Color_Shoes_ (%d).png" % n, layer, (shoe, n)
        yield "Sketing_Dressup_Use_Less_ (%d).png" % n, layer, (laces, n)
        yield "Sketing_Dressup_Use_Sticker_ (%d).png" % n, layer, (sticker, n)
        if n > 1:
            yield "Sketing_Dressup_Use_Wheel_Back_ (%d).png" % n, layer, (wheels_back, n)
        yield "Sketing_Dressup_Use_Wheel_Front_ (%d).png" % n, layer, (wheels_front, n)
        yield "Sketing_Dressup_Panel_Color_Shoes_ (%d).png" % n, panel_item, ("shoe", n)
        yield "Sketing_Dressup_Panel_Less_ (%d).png" % n, panel_item, ("lace", n)
        yield "Sketing_Dressup_Panel_Sticker_ (%d).png" % n, panel_item, ("sticker", n)
        yield "Sketing_Dressup_Panel_Wheel_ (%d).png" % n, panel_item, ("wheel", n)
    for i, (kind, colour) in enumerate((("shoe", PINK), ("lace", ORANGE), ("sticker", PURPLE),
                                        ("wheel", BLUE)), 1):
        yield "Skatting_Dressup_btn_%d.png" % i, button, (100, 84, colour, icon_of(kind))
