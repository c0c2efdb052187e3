"""The girl of the dress-up, makeup, juice and skating screens, and everything she wears.

Worn layers are drawn in the scene coordinates of their screen, on a canvas of the same size and
centre as the character picture, so that the screen can draw them all at one point:
  dress-up: girl at (508, 349), layers at (508, 348), canvas 420 x 680
  makeup:   girl and layers at (523, 382), canvas 600 x 740
Panel thumbnails draw the same item through a shrinking pen.
"""
import math

from draw import (BLACK, BLUE, BLUSH, LIGHT_PINK, BROWN, CLEAR, CREAM, DARK_BROWN, GOLD, GREEN, LW, OUT, ORANGE,
                  PINK, PURPLE, RED, SKIN, SKIN_SHADE, SKY, TEAL, TEN, WHITE, YELLOW, LILAC,
                  DARK_GOLD, Pic, arc_points, dark, light, smooth, with_alpha)

# ------------------------------------------------------------------ shared body parts
def limb(pen, points, w, colour):
    """A rounded arm or leg of width w along the points, with its outline."""
    pen.line(points, OUT, w + 2 * LW)
    pen.line(points, colour, w)


def tile(pen, x0, y0, x1, y1, colour=PINK):
    """The rounded tile behind a panel item."""
    pen.rect(x0, y0, x1, y1, fill=light(colour, 0.82), outline=colour, width=4, r=16)


def thumb(w, h, colour, src_box, draw_item, *args, pad=9, inset=12, tile_y=None, item_box=None):
    """A panel item: tile plus the item drawn by `draw_item(pen, *args)` shrunk into it.  The tile
    stays `inset` units inside the picture's sides, so that on a side panel whose slots lie 60
    units from the screen's right edge it keeps clear of the panel's frame and of the edge.
    `tile_y` (bottom, top) and `item_box` put the tile and the item elsewhere in the picture."""
    pic = Pic(w, h)
    y0, y1 = tile_y or (-h / 2 + 2, h / 2 - 2)
    tile(pic.pen, -w / 2 + inset, y0, w / 2 - inset, y1, colour)
    box = item_box or (-w / 2 + inset - 2, y0 - 2, w / 2 - inset + 2, y1 + 2)
    draw_item(pic, pic.fit(src_box, box, pad=pad), *args)
    return pic.finish()


# ================================================================== dress-up girl
DRESS_GIRL = (420, 680, (508, 349))
DRESS_LAYER = (420, 680, (508, 348))
HEAD = (507, 588, 60, 64)  # centre x, y, radii
EYES = [(486, 593), (528, 593)]
HANDS = [(424, 322), (592, 322)]


def draw_face(pen, cx, cy, rx, ry, eyes, mouth=True):
    pen.ellipse(cx, cy, rx, ry, fill=SKIN)
    for ex, ey in eyes:
        pen.ellipse(ex, ey, 9, 12, fill=BLACK, width=1.5)
        pen.circle(ex + 3, ey + 4, 3.2, fill=WHITE, outline=None)
        pen.curve([(ex - 11, ey + 19), (ex, ey + 23), (ex + 11, ey + 19)], OUT, 2.5)
    with pen.pic.glass(pen) as g:
        for ex, ey in eyes:
            side = -1 if ex < cx else 1
            g.ellipse(ex + side * 8, ey - 22, 12, 7, fill=with_alpha(BLUSH, 150), outline=None)
    if mouth:
        pen.curve([(cx - 12, cy - 33), (cx, cy - 41), (cx + 12, cy - 33)], (200, 60, 90), 3.5)
    pen.curve([(cx - 2, cy - 16), (cx + 2, cy - 20)], SKIN_SHADE, 3)


def girl_dressup(pic, pen):
    cx, cy, rx, ry = HEAD
    for lx in (486, 530):  # legs
        limb(pen, [(lx, 250), (lx, 74)], 24, SKIN)
    for side, (hx, hy) in zip((-1, 1), HANDS):  # arms
        limb(pen, [(507 + side * 60, 476), (507 + side * 77, 410), (hx, hy + 10)], 22, SKIN)
        pen.circle(hx, hy, 15, fill=SKIN)
    pen.rect(492, 480, 522, 534, fill=SKIN, r=6)
    # plain vest and shorts, always covered by a dress
    pen.blob([(452, 484), (507, 492), (562, 484), (552, 400), (556, 300), (507, 290), (458, 300),
              (462, 400)], fill=CREAM)
    for ex in (cx - rx + 2, cx + rx - 2):
        pen.circle(ex, cy - 2, 11, fill=SKIN)
    draw_face(pen, cx, cy, rx, ry, EYES)


def girl_dressup_blink(pic, pen):
    for ex, ey in EYES:
        pen.ellipse(ex, ey, 12, 15, fill=SKIN, outline=None)
        pen.curve([(ex - 10, ey - 1), (ex, ey - 6), (ex + 10, ey - 1)], OUT, 3)


# Ten dresses, each its own cut and pattern: (skirt, top, sleeves, pattern, hem y, half width at
# the hem).  Every hem stays below the vest (y 290) and every skirt narrower than the hands
# (x 424, 592) until it is below them (y 322), so the girl's own clothes never show.
DRESSES = [
    ("a-line", "round", "puff", "dots", 250, 112),
    ("tiers", "straps", "none", "trim", 236, 118),
    ("shift", "square", "cap", "flowers", 262, 70),
    ("gown", "sweetheart", "none", "stars", 150, 150),
    ("pleats", "bib", "none", "checks", 252, 100),
    ("a-line", "sailor", "cap", "sailor", 246, 104),
    ("layered", "round", "flutter", "diamonds", 214, 124),
    ("tutu", "sweetheart", "none", "glitter", 282, 122),
    ("scallop", "round", "puff", "lace", 236, 116),
    ("gown", "halter", "none", "night", 176, 126),
]
WAIST = 394


def dress_top(kind):
    """The bodice outline from the left shoulder to the right, above the waist."""
    if kind == "straps" or kind == "bib":
        return [(462, 478), (472, 498), (480, 478), (507, 470), (534, 478), (542, 498), (552, 478)]
    if kind == "sweetheart":
        return [(458, 468), (470, 486), (492, 484), (507, 470), (522, 484), (544, 486), (556, 468)]
    if kind == "square":
        return [(452, 490), (474, 496), (478, 470), (536, 470), (540, 496), (562, 490)]
    if kind == "halter":
        return [(462, 470), (490, 500), (507, 486), (524, 500), (552, 470)]
    return [(448, 490), (470, 496), (507, 480), (544, 496), (566, 490)]  # round neck, sailor


def dress_skirt(kind, hem, flare):
    """The skirt's outline from the right hip round the hem to the left hip (closed by the top)."""
    r = [(560, 400), (546, WAIST - 2)]
    if kind == "shift":
        return [(556, 380), (507 + flare, hem + 6), (507, hem - 2), (507 - flare, hem + 6), (458, 380)]
    if kind == "gown":  # a bell: narrow at the hips, then wide to the floor
        mid = (hem + WAIST) / 2
        return r + [(507 + flare * 0.55, mid + 10), (507 + flare, hem + 16), (507, hem - 4),
                    (507 - flare, hem + 16), (507 - flare * 0.55, mid + 10), (468, WAIST - 2), (454, 400)]
    if kind == "tutu":
        pts = [(507 + flare, hem + 30)]
        for k in range(1, 16):  # a zigzag of tulle points
            x = 507 + flare - k * flare * 2 / 16
            pts.append((x, hem + (0 if k % 2 else 22)))
        return r + pts + [(507 - flare, hem + 30), (468, WAIST - 2), (454, 400)]
    return r + [(507 + flare, hem + 14), (507, hem - 4), (507 - flare, hem + 14), (468, WAIST - 2), (454, 400)]


def dress_outline(n):
    """The dress shape of item n (scene coordinates)."""
    skirt, top, _, _, hem, flare = DRESSES[n - 1]
    return dress_top(top) + dress_skirt(skirt, hem, flare)


def dress_box(n):
    """The box a dress's thumbnail shows."""
    hem, flare = DRESSES[n - 1][4], DRESSES[n - 1][5]
    half = max(flare + 8, 76)
    return (507 - half, hem - 8, 507 + half, 506)


def draw_pattern(pen, kind, colour, box, hem):
    x0, y0, x1, y1 = box
    c2 = WHITE if sum(colour[:3]) < 600 else PINK
    if kind == "dots":
        for j, y in enumerate(range(int(y0), int(y1), 26)):
            for x in range(int(x0) + (13 if j % 2 else 0), int(x1), 26):
                pen.circle(x, y, 5, fill=c2, outline=None)
    elif kind == "trim":  # a white band above each tier's edge
        for y in (hem + 12, hem + 62, hem + 112):
            pen.rect(x0, y, x1, y + 8, fill=WHITE, outline=None)
    elif kind == "flowers":
        for j, y in enumerate(range(int(y0) + 14, int(y1), 46)):
            for x in range(int(x0) + (23 if j % 2 else 0), int(x1), 46):
                for k in range(5):
                    a = math.radians(90 + k * 72)
                    pen.circle(x + 8 * math.cos(a), y + 8 * math.sin(a), 6, fill=WHITE, outline=None)
                pen.circle(x, y, 4, fill=YELLOW, outline=None)
    elif kind == "stars":
        for j, y in enumerate(range(int(y0) + 10, int(y1), 40)):
            for x in range(int(x0) + (20 if j % 2 else 0), int(x1), 40):
                pen.star(x, y, 9, fill=light(YELLOW, 0.3), width=1.5)
    elif kind == "checks":
        for j, y in enumerate(range(int(y0), int(y1), 18)):
            pen.rect(x0, y, x1, y + 9, fill=light(colour, 0.45), outline=None)
        for x in range(int(x0), int(x1), 18):
            pen.rect(x, y0, x + 9, y1, fill=with_alpha(light(colour, 0.45), 255), outline=None)
    elif kind == "sailor":  # pleats down the skirt and a band at the hem
        for x in range(int(x0), int(x1), 22):
            pen.line([(507 + (x - 507) * 0.45, WAIST), (x, hem - 10)], dark(colour, 0.2), 2.5)
        pen.rect(x0, hem - 10, x1, hem + 20, fill=WHITE, outline=None)
        pen.rect(x0, hem + 6, x1, hem + 11, fill=RED, outline=None)
    elif kind == "diamonds":
        for j, y in enumerate(range(int(y0), int(y1), 30)):
            for x in range(int(x0) + (15 if j % 2 else 0), int(x1), 30):
                pen.poly([(x, y - 15), (x + 15, y), (x, y + 15), (x - 15, y)], fill=light(colour, 0.35), outline=None)
    elif kind == "glitter":
        for i in range(90):
            u, v = (i * 0.618034) % 1, (i * 0.754877) % 1
            pen.star(x0 + u * (x1 - x0), y0 + v * (y1 - y0), 4 + (i % 3), fill=light(colour, 0.6), outline=None, n=4)
    elif kind == "lace":  # little flowers, and a row of scallops along the hem
        for j, y in enumerate(range(int(y0) + 20, int(y1), 34)):
            for x in range(int(x0) + (17 if j % 2 else 0), int(x1), 34):
                pen.circle(x, y, 4, fill=light(PINK, 0.4), outline=None)
    elif kind == "night":  # a sky: stars and a moon
        for i in range(40):
            u, v = (i * 0.618034 + 0.2) % 1, (i * 0.754877 + 0.1) % 1
            pen.star(x0 + u * (x1 - x0), y0 + v * (y1 - y0), 4 + (i % 3) * 2, fill=YELLOW, outline=None)
        pen.circle(540, 330, 20, fill=light(YELLOW, 0.4), outline=None)
        pen.circle(550, 338, 17, fill=colour, outline=None)


def dress(pic, pen, n):
    skirt, top, sleeves, pattern, hem, flare = DRESSES[n - 1]
    colour = TEN[n - 1]
    shape = smooth(dress_outline(n), True, 8) if skirt != "tutu" else dress_outline(n)
    box = (300, 120, 720, 510)
    if skirt == "layered":  # an underskirt shows through the overskirt's opening
        under = smooth(dress_skirt("a-line", hem - 16, flare - 8) + [(507, 400)], True, 8)
        pen.poly(under, fill=light(colour, 0.55))
        with pic.clip(pen, under) as p:
            for y in range(int(hem) - 16, 380, 16):
                p.line([(380, y), (640, y)], light(colour, 0.75), 3)
        pen.poly(under, fill=None)
        shape = smooth(dress_top(top) + [(560, 400), (546, WAIST - 2), (507 + flare, hem + 30), (540, hem + 10),
                                         (507, WAIST - 10), (474, hem + 10), (507 - flare, hem + 30),
                                         (468, WAIST - 2), (454, 400)], True, 8)
    if skirt == "tutu":  # a second layer of tulle under the first
        pen.poly([(p[0] + (6 if p[0] > 507 else -6), p[1] - 10) for p in shape], fill=light(colour, 0.45))
    pen.poly(shape, fill=colour)
    with pic.clip(pen, shape) as p:
        draw_pattern(p, pattern, colour, box, hem)
        p.rect(380, WAIST - 4, 640, WAIST + 10, fill=dark(colour, 0.25) if n != 10 else LILAC, outline=None)
        if skirt == "tiers":
            for y in (hem + 50, hem + 100):
                p.line([(x, y + 6 * math.sin((x - 380) / 10)) for x in range(380, 641, 6)], dark(colour, 0.3), 3)
    pen.poly(shape, fill=None)
    if skirt == "scallop":
        for x in range(int(507 - flare) + 10, int(507 + flare) - 4, 18):
            pen.circle(x, hem + 10 + 14 * ((x - 507) / flare) ** 2, 9, fill=WHITE, width=2)
    if top == "sailor":
        pen.poly([(474, 494), (507, 452), (540, 494)], fill=WHITE, width=2.5)
        pen.poly([(498, 458), (516, 458), (507, 436)], fill=RED, width=2)
    if top == "bib":  # a pinafore: bib, two buttons and a pocket
        pen.rect(482, 410, 532, 470, fill=light(colour, 0.25), width=2.5, r=6)
        for x in (488, 526):
            pen.circle(x, 466, 5, fill=YELLOW, width=1.5)
        pen.rect(524, 320, 556, 350, fill=light(colour, 0.25), width=2.5, r=4)
    if sleeves == "puff":
        for side in (-1, 1):
            pen.blob([(507 + side * 42, 496), (507 + side * 66, 494), (507 + side * 74, 470),
                      (507 + side * 56, 458)], fill=light(colour, 0.2))
    elif sleeves == "cap":
        for side in (-1, 1):
            pen.poly([(507 + side * 44, 496), (507 + side * 66, 490), (507 + side * 70, 470), (507 + side * 52, 474)],
                     fill=dark(colour, 0.1) if top != "sailor" else WHITE, width=2.5)
    elif sleeves == "flutter":
        for side in (-1, 1):
            pen.blob([(507 + side * 44, 496), (507 + side * 70, 492), (507 + side * 84, 462), (507 + side * 66, 470),
                      (507 + side * 54, 462)], fill=light(colour, 0.4))
    if top == "sweetheart" or skirt == "gown":
        pen.star(507, WAIST + 4, 10, fill=light(YELLOW, 0.2), width=2)
    elif top not in ("sailor", "bib"):
        pen.heart(507, WAIST + 4, 10, fill=light(colour, 0.6) if n != 9 else PINK, width=2)
    if skirt == "tiers":  # a bow at the waist
        for side in (-1, 1):
            pen.poly([(507, WAIST + 4), (507 + side * 20, WAIST + 14), (507 + side * 20, WAIST - 6)], fill=WHITE, width=2)


# Ten pairs of gloves: (cut, pattern).  The cut sets how far up the arm a glove goes and what of
# the hand it leaves bare; the pattern is drawn on the hand and cuff.
GLOVES = [("glove", "heart"), ("gauntlet", "star"), ("fingerless", "stripes"), ("mitten", "fur"),
          ("paw", "pads"), ("long", "plain"), ("puffy", "stripes"), ("glove", "lace"),
          ("ski", "zigzag"), ("long", "bow")]


def gloves(pic, pen, n):
    colour = TEN[n - 1]
    cut, pattern = GLOVES[n - 1]
    trim = light(colour, 0.5) if n != 9 else light(PINK, 0.3)
    for side, (hx, hy) in zip((-1, 1), HANDS):
        top = hy + (96 if cut == "long" else 52)
        limb(pen, [(hx + side * (-6 if cut == "long" else -2), top), (hx, hy + 8)], 28, colour)
        pen.circle(hx, hy, {"mitten": 20, "puffy": 23, "ski": 21}.get(cut, 18), fill=colour)
        if cut == "puffy":  # quilted: seams across the puff
            for dy in (-8, 4):
                pen.curve([(hx - 19, hy + dy), (hx, hy + dy - 4), (hx + 19, hy + dy)], dark(colour, 0.25), 2.5)
        if cut == "ski":  # a strap across the back of the hand
            pen.rect(hx - 21, hy + 6, hx + 21, hy + 14, fill=dark(colour, 0.3), width=2, r=3)
        if cut == "fingerless":
            with pic.clip(pen, arc_points(hx, hy, 17, 17, 180, 360, 16)) as p:
                p.rect(hx - 20, hy - 20, hx + 20, hy - 4, fill=SKIN, outline=None)
            pen.line([(hx - 16, hy - 4), (hx + 16, hy - 4)], dark(colour, 0.3), 2.5)
        if cut not in ("mitten", "ski"):
            pen.ellipse(hx - side * 14, hy + 6, 7, 10, fill=colour, width=2)  # thumb
        else:
            pen.ellipse(hx - side * 16, hy + 8, 8, 12, fill=colour, width=2)
        if cut == "paw":
            pen.ellipse(hx, hy - 4, 8, 6, fill=LIGHT_PINK, width=1.5)
            for dx in (-9, 0, 9):
                pen.circle(hx + dx, hy + 7, 3.5, fill=LIGHT_PINK, width=1)
        cuff = top - 8
        if cut == "long":
            pen.rect(hx - 19 + side * -6, cuff - 6, hx + 19 + side * -6, cuff + 8, fill=trim, r=6)
        elif cut == "gauntlet":  # a wide flared cuff with points
            pen.poly([(hx - 16, cuff - 12), (hx - 26, cuff + 14), (hx - 12, cuff + 8), (hx, cuff + 16),
                      (hx + 12, cuff + 8), (hx + 26, cuff + 14), (hx + 16, cuff - 12)], fill=trim, width=2.5)
        elif pattern == "fur":
            for k in range(5):
                pen.circle(hx - 16 + k * 8, cuff, 7, fill=WHITE, width=1.5)
        elif pattern == "lace":
            for k in range(5):
                pen.circle(hx - 16 + k * 8, cuff - 6, 6, fill=WHITE, width=1.5)
            pen.rect(hx - 19, cuff - 6, hx + 19, cuff + 8, fill=colour, r=4)
        else:
            pen.rect(hx - 19, cuff - 8, hx + 19, cuff + 8, fill=trim, r=6)
        if pattern == "heart":
            pen.heart(hx, hy + 24, 7, fill=light(colour, 0.6), width=1.5)
        elif pattern == "star":
            pen.star(hx, hy + 24, 7, fill=YELLOW, width=1.5)
        elif pattern == "stripes":
            for y in (hy + 18, hy + 30):
                pen.line([(hx - 12, y), (hx + 12, y)], trim, 4, round_ends=False)
        elif pattern == "zigzag":
            pen.line([(hx - 12 + k * 6, hy + 22 + (6 if k % 2 else 0)) for k in range(5)],
                     PINK if sum(colour) > 700 else WHITE, 3)
        elif pattern == "bow":
            for d in (-1, 1):
                pen.poly([(hx + side * -6, cuff), (hx + side * -6 + d * 14, cuff + 8), (hx + side * -6 + d * 14, cuff - 8)],
                         fill=PINK, width=1.5)
            pen.circle(hx + side * -6, cuff, 4, fill=PINK, width=1.5)


# The heroine: auburn hair in a side ponytail with a yellow star clip, the same round face,
# eyes and blush on every screen.  Hair 1 of the dress-up level is hers, so the level starts
# with her own look.
HEROINE_HAIR = (214, 96, 40)
HAIR_COLOURS = [HEROINE_HAIR, (250, 206, 90), (52, 40, 48), BROWN, PINK, PURPLE, SKY,
                (186, 120, 74), (240, 236, 220), DARK_BROWN]
HAIR_STYLE = {1: 4, 4: 1}  # item -> drawing: the heroine's ponytail is item 1


def hair_shape(n, cx, cy, rx, ry):
    """Back hair, drawn behind the face; (points, extras) for style n."""
    n = HAIR_STYLE.get(n, n)
    long_ = [(cx - rx - 14, cy + 10), (cx - rx - 6, cy + ry * 0.8), (cx, cy + ry + 16),
             (cx + rx + 6, cy + ry * 0.8), (cx + rx + 14, cy + 10)]
    length = [cy - 140, cy - 60, cy - 120, cy - 40, cy - 150, cy - 90, cy - 30, cy - 130, cy - 100,
              cy - 70][n - 1]
    wide = [24, 18, 30, 12, 36, 22, 10, 28, 20, 16][n - 1]
    pts = long_ + [(cx + rx + wide, length + 30), (cx + rx + wide - 12, length),
                   (cx + 20, cy - ry + 20), (cx - 20, cy - ry + 20),
                   (cx - rx - wide + 12, length), (cx - rx - wide, length + 30)]
    return pts


def draw_hair(pic, pen, n, head=HEAD, face_hole=True):
    cx, cy, rx, ry = head
    colour = HAIR_COLOURS[n - 1]
    k = rx / 60.0
    item, n = n, HAIR_STYLE.get(n, n)
    with pic.layer(pen) as p:
        p.blob(hair_shape(item, cx, cy, rx, ry), fill=colour)
        if n in (2, 6):  # pigtails
            for side in (-1, 1):
                p.blob([(cx + side * (rx + 2), cy + 24 * k), (cx + side * (rx + 40 * k), cy + 10 * k),
                        (cx + side * (rx + 46 * k), cy - 70 * k), (cx + side * (rx + 20 * k), cy - 110 * k),
                        (cx + side * (rx + 8 * k), cy - 40 * k)], fill=colour)
                p.circle(cx + side * (rx + 8 * k), cy + 18 * k, 9 * k, fill=RED if n == 2 else YELLOW)
        if n in (3, 9):  # bun on top
            p.circle(cx, cy + ry + 18 * k, 30 * k, fill=colour)
        if n in (4, 10):  # ponytail to one side
            p.blob([(cx + rx - 4, cy + 40 * k), (cx + rx + 50 * k, cy + 30 * k),
                    (cx + rx + 62 * k, cy - 60 * k), (cx + rx + 30 * k, cy - 130 * k),
                    (cx + rx + 22 * k, cy - 40 * k), (cx + rx - 10, cy + 6 * k)], fill=colour)
        if n == 7:  # curls
            for a in range(0, 360, 30):

                p.circle(cx + (rx + 8 * k) * math.cos(math.radians(a)),
                         cy + (ry + 8 * k) * math.sin(math.radians(a)), 16 * k, fill=colour, width=2)
        if face_hole:
            p.ellipse(cx, cy - 4 * k, rx - 3, ry - 5, fill=CLEAR, outline=None)
        # fringe over the forehead
        top = cy + ry + 6 * k
        fr = [(cx - rx - 4, cy + 14 * k)]
        for i in range(6):
            x = cx - rx + (2 * rx) * (i + 0.5) / 6
            fr.append((x, cy + (28 + (8 if i % 2 else 0)) * k))
        fr += [(cx + rx + 4, cy + 14 * k), (cx + rx * 0.7, top - 4 * k), (cx, top + 4 * k),
               (cx - rx * 0.7, top - 4 * k)]
        p.blob(fr, fill=colour, steps=6)
        p.curve([(cx - 20 * k, top - 6 * k), (cx - 8 * k, cy + 40 * k)], light(colour, 0.35), 4)
        if item in (1, 4, 5, 8):  # hair clip: the heroine's is a yellow star
            p.star(cx + rx * 0.6, cy + 44 * k, (12 if item == 1 else 10) * k,
                   fill={1: YELLOW, 4: PINK, 5: PINK, 8: TEAL}[item])


# Ten helmets, each its own shape and pattern.  The dress-up canvas ends 6 units above the dome,
# so what a helmet wears stands on its front or its sides: ears, a horn, a crest, flaps, a visor.
HELMETS = ["stripe", "racer", "cat", "bee", "dino", "aviator", "unicorn", "flower", "rainbow", "space"]


def helmet(pic, pen, n):
    colour = TEN[n - 1]
    kind = HELMETS[n - 1]
    cx, cy = 507, 616
    dome = arc_points(cx, cy, 76, 66, 0, 180, 30)
    outline = dome + [(cx - 76, cy - 8), (cx + 76, cy - 8)]
    if kind == "cat":  # ears on the dome's shoulders
        for side in (-1, 1):
            pen.poly([(cx + side * 30, cy + 58), (cx + side * 56, cy + 66), (cx + side * 62, cy + 38)], fill=colour)
            pen.poly([(cx + side * 38, cy + 56), (cx + side * 53, cy + 61), (cx + side * 57, cy + 44)],
                     fill=LIGHT_PINK, outline=None)
    if kind == "aviator":  # ear flaps hanging down the sides
        for side in (-1, 1):
            pen.rect(cx + side * 62 - 14, cy - 66, cx + side * 62 + 14, cy, fill=dark(colour, 0.1), r=12)
            pen.rect(cx + side * 62 - 10, cy - 62, cx + side * 62 + 10, cy - 46, fill=CREAM, r=6, width=2)
    if kind == "bee":  # antennae leaning out to the sides
        for side in (-1, 1):
            pen.curve([(cx + side * 34, cy + 56), (cx + side * 58, cy + 66), (cx + side * 84, cy + 62)], OUT, 3)
            pen.circle(cx + side * 86, cy + 62, 6, fill=BLACK, width=1.5)
    pen.poly(outline, fill=colour)
    with pic.clip(pen, dome) as p:
        if kind == "stripe":
            p.rect(cx - 12, cy, cx + 12, cy + 70, fill=WHITE, outline=None)
        elif kind == "racer":
            for x in (-24, 14):
                p.rect(cx + x, cy, cx + x + 10, cy + 70, fill=WHITE, outline=None)
            for x in (-50, 46):
                p.ellipse(cx + x, cy + 36, 6, 12, fill=dark(colour, 0.3), outline=None)
        elif kind == "bee":
            for y in (cy + 14, cy + 40):
                p.rect(cx - 80, y, cx + 80, y + 12, fill=BLACK, outline=None)
        elif kind == "dino":
            for k in range(-3, 4):
                p.circle(cx + k * 22 + 8, cy + 20 + abs(k) * 4, 6, fill=light(colour, 0.35), outline=None)
            p.poly([(cx - 10, cy), (cx - 10, cy + 62), (cx + 10, cy + 62), (cx + 10, cy)], fill=dark(colour, 0.1),
                   outline=None)
            for y in range(int(cy) + 8, int(cy) + 60, 14):  # a crest of spikes up the middle
                p.poly([(cx - 9, y), (cx, y + 14), (cx + 9, y)], fill=ORANGE, width=1.5)
        elif kind == "aviator":
            p.rect(cx - 80, cy + 22, cx + 80, cy + 30, fill=dark(colour, 0.15), outline=None)
        elif kind == "flower":
            for j, y in enumerate(range(int(cy) + 8, int(cy) + 70, 20)):
                for x in range(int(cx) - 76 + (10 if j % 2 else 0), int(cx) + 80, 20):
                    p.circle(x, y, 4, fill=WHITE, outline=None)
        elif kind == "rainbow":
            for k, c in enumerate((RED, ORANGE, YELLOW, GREEN, BLUE, PURPLE)):
                p.poly(arc_points(cx, cy - 6, 70 - k * 9, 60 - k * 9, 0, 180, 24), fill=c, outline=None)
            p.poly(arc_points(cx, cy - 6, 16, 8, 0, 180, 12), fill=colour, outline=None)
        elif kind == "space":
            for i in range(14):
                u, v = (i * 0.618034) % 1, (i * 0.754877) % 1
                p.star(cx - 70 + u * 140, cy + 8 + v * 56, 3 + (i % 3), fill=WHITE, outline=None, n=4)
            p.circle(cx + 40, cy + 40, 10, fill=ORANGE, outline=None)
            p.ellipse(cx + 40, cy + 40, 18, 4, fill=None, outline=YELLOW, width=2)
    pen.poly(outline, fill=None)
    if kind == "flower":  # a scalloped brim and a big flower on the side
        for x in range(int(cx) - 76, int(cx) + 80, 16):
            pen.circle(x, cy - 6, 9, fill=light(colour, 0.35), width=2)
        for k in range(5):
            a = math.radians(90 + k * 72)
            pen.circle(cx + 40 + 12 * math.cos(a), cy + 32 + 12 * math.sin(a), 9, fill=PINK, width=2)
        pen.circle(cx + 40, cy + 32, 7, fill=YELLOW, width=2)
    else:
        pen.rect(cx - 80, cy - 12, cx + 80, cy + 4, fill=dark(colour, 0.2) if kind != "rainbow" else LILAC, r=7)
    if kind == "racer":  # goggles on the brim
        for side in (-1, 1):
            pen.ellipse(cx + side * 26, cy + 8, 20, 13, fill=light(SKY, 0.4), width=3)
        pen.line([(cx - 6, cy + 8), (cx + 6, cy + 8)], OUT, 4)
    if kind == "unicorn":  # a golden horn on the front, rainbow mane down one side
        pen.poly([(cx - 12, cy + 6), (cx, cy + 64), (cx + 12, cy + 6)], fill=GOLD, width=2.5)
        for y in (cy + 20, cy + 34, cy + 48):
            w = 11 * (1 - (y - cy - 6) / 58)
            pen.line([(cx - w, y), (cx + w, y + 4)], DARK_GOLD, 2)
        for k, c in enumerate((PINK, LILAC, SKY)):
            pen.ellipse(cx - 70 + k * 8, cy + 10 - k * 12, 10, 14, fill=c, width=2)
    if kind == "space":  # a tinted visor over the eyes
        with pic.glass(pen) as g:
            g.rect(cx - 64, cy - 42, cx + 64, cy - 8, fill=(120, 200, 255, 110), outline=None, r=14)
        pen.rect(cx - 64, cy - 42, cx + 64, cy - 8, fill=None, width=2.5, r=14)
    if kind != "aviator":
        with pic.glass(pen) as g:
            g.ellipse(cx - 30, cy + 40, 22, 12, fill=(255, 255, 255, 110), outline=None)
    for side in (-1, 1):  # straps
        x0 = 62 if kind == "aviator" else 70
        pen.line([(cx + side * x0, cy - (66 if kind == "aviator" else 10)), (cx + side * 50, cy - 70),
                  (cx + side * 22, cy - 96)], dark(colour, 0.35), 4)
    if kind in ("stripe", "cat", "aviator"):
        pen.star(cx + 46, cy + 22, 11, fill=YELLOW if colour != YELLOW else PINK, width=2)


LOCKET_SHAPES = ["heart", "star", "circle", "flower", "moon", "diamond", "heart", "star", "drop", "square"]
LOCKET_COLOURS = [RED, GOLD, TEAL, PINK, YELLOW, SKY, PURPLE, ORANGE, BLUE, GREEN]


def gem(pen, shape, x, y, s, colour):
    if shape == "heart":
        pen.heart(x, y, s, fill=colour, width=2)
    elif shape == "star":
        pen.star(x, y, s * 1.1, fill=colour, width=2)
    elif shape == "circle":
        pen.circle(x, y, s * 0.9, fill=colour, width=2)
        pen.circle(x - s * 0.3, y + s * 0.3, s * 0.25, fill=WHITE, outline=None)
    elif shape == "flower":
        for i in range(5):

            a = math.radians(90 + 72 * i)
            pen.circle(x + s * 0.55 * math.cos(a), y + s * 0.55 * math.sin(a), s * 0.45, fill=colour, width=2)
        pen.circle(x, y, s * 0.35, fill=YELLOW, width=2)
    elif shape == "moon":
        pen.circle(x, y, s * 0.9, fill=colour, width=2)
        pen.circle(x + s * 0.45, y + s * 0.3, s * 0.7, fill=light(colour, 0.75), outline=None)
    elif shape == "diamond":
        pen.poly([(x, y + s), (x + s * 0.8, y), (x, y - s), (x - s * 0.8, y)], fill=colour, width=2)
    elif shape == "drop":
        pen.blob([(x, y + s), (x + s * 0.6, y - s * 0.2), (x, y - s * 0.8), (x - s * 0.6, y - s * 0.2)],
                 fill=colour, width=2)
    else:
        pen.rect(x - s * 0.7, y - s * 0.7, x + s * 0.7, y + s * 0.7, fill=colour, width=2, r=3)


def locket(pic, pen, n):
    chain = smooth([(476, 534), (490, 512), (507, 506), (524, 512), (538, 534)], False, 8)
    pen.line(chain, DARK_GOLD, 3.5)
    pen.line(chain, GOLD, 1.8)
    pen.circle(507, 505, 4, fill=GOLD, width=1.5)
    gem(pen, LOCKET_SHAPES[n - 1], 507, 492, 14, LOCKET_COLOURS[n - 1])


def shoes(pic, pen):
    for lx, side in ((486, -1), (530, 1)):
        pen.blob([(lx - 16, 84), (lx + 16, 84), (lx + 18 + side * 10, 60), (lx + side * 12, 48),
                  (lx - 18 + side * 10, 52)], fill=PINK)
        pen.rect(lx - 20 + side * 6, 44, lx + 20 + side * 6, 54, fill=WHITE, r=5)
        pen.circle(lx + side * 4, 72, 4, fill=WHITE, width=1.5)


# panel thumbnails ---------------------------------------------------
def dressup_panel(kind, n):
    boxes = {"Dress": dress_box(n), "Gloves": (388, 296, 460, 436) if GLOVES[n - 1][0] == "long" else (394, 296, 454, 392), "Hair": (400, 440, 614, 700),
             "Helmet": (410, 494, 604, 690), "Locket": (470, 470, 544, 540)}
    colour = {"Dress": TEN[n - 1], "Gloves": TEN[n - 1], "Hair": PINK, "Helmet": TEN[n - 1],
              "Locket": LOCKET_COLOURS[n - 1]}[kind]
    if colour == (250, 250, 250):
        colour = LILAC

    def item(pic, pen):
        if kind == "Dress":
            dress(pic, pen, n)
        elif kind == "Gloves":
            gloves(pic, pen, n)
        elif kind == "Hair":
            draw_face(pen, *HEAD, EYES)
            draw_hair(pic, pen, n)
        elif kind == "Helmet":
            helmet(pic, pen, n)
        else:
            locket(pic, pen, n)
    return thumb(120, 120, colour, boxes[kind], item)


def worn(fn, *args, size=DRESS_LAYER):
    w, h, c = size
    pic = Pic(w, h, c)
    fn(pic, pic.pen, *args)
    return pic.finish()


def dressup_girl():
    w, h, c = DRESS_GIRL
    pic = Pic(w, h, c)
    girl_dressup(pic, pic.pen)
    return pic.finish()


def dressup_blink():
    w, h, c = DRESS_GIRL
    pic = Pic(w, h, c)
    girl_dressup_blink(pic, pic.pen)
    return pic.finish()


def dressed_girl(pic, pen, dress_n=1, hair_n=1, helmet_n=None, gloves_n=None, locket_n=1):
    """The whole dress-up girl in one drawing (menus and level cards)."""
    girl_dressup(pic, pen)
    dress(pic, pen, dress_n)
    if gloves_n:
        gloves(pic, pen, gloves_n)
    draw_hair(pic, pen, hair_n)
    if helmet_n:
        helmet(pic, pen, helmet_n)
    if locket_n:
        locket(pic, pen, locket_n)
    shoes(pic, pen)


DRESS_GIRL_BOX = (370, 30, 650, 700)


# ================================================================== makeup girl (face close-up)
MAKEUP = (600, 740, (523, 382))
FACE = (505, 420, 160, 190)
MK_EYES = [(443, 446), (567, 446)]
EYE_R = (40, 26)
LIPS = (505, 318)

EYE_COLOURS = [(130, 80, 40), (70, 150, 220), (60, 170, 90), (150, 90, 200), (120, 120, 130),
               (40, 180, 180), (200, 140, 40), (230, 80, 150), (30, 30, 40), (90, 60, 160)]
LASH_COLOURS = [BLACK, DARK_BROWN, BLUE, PURPLE, PINK, GREEN, TEAL, (150, 30, 60), ORANGE, GOLD]
LIP_COLOURS = [PINK, RED, (255, 120, 100), (180, 40, 90), PURPLE, (250, 160, 130), (200, 120, 110),
               (120, 40, 90), ORANGE, (240, 40, 160)]


def makeup_girl(pic, pen):
    fx, fy, rx, ry = FACE
    pen.blob([(300, 12), (300, 80), (380, 130), (630, 130), (710, 80), (710, 12)], fill=LILAC)  # top
    pen.rect(450, 110, 560, 260, fill=SKIN, r=20)  # neck
    pen.blob([(300, 12), (310, 90), (400, 126), (440, 90), (505, 70), (570, 90), (610, 126),
              (700, 90), (710, 12)], fill=PURPLE)
    for side in (-1, 1):
        pen.ellipse(fx + side * (rx - 4), fy - 6, 26, 40, fill=SKIN)
    pen.ellipse(fx, fy, rx, ry, fill=SKIN)
    for ex, ey in MK_EYES:
        pen.ellipse(ex, ey, EYE_R[0], EYE_R[1], fill=WHITE)
        pen.curve([(ex - 34, ey + 52), (ex, ey + 62), (ex + 34, ey + 52)], DARK_BROWN, 6)  # brows
    with pic.glass(pen) as g:
        for ex, ey in MK_EYES:
            g.ellipse(ex + (-30 if ex < fx else 30), ey - 80, 32, 18, fill=with_alpha(BLUSH, 140), outline=None)
    pen.curve([(fx - 10, 392), (fx, 380), (fx + 10, 392)], SKIN_SHADE, 5)  # nose
    lips_shape(pen, (232, 150, 150), gloss=False)


def lips_shape(pen, colour, gloss=True, k=1.0):
    x, y = LIPS
    upper = [(x - 46, y), (x - 24, y + 15), (x - 8, y + 14), (x, y + 8), (x + 8, y + 14), (x + 24, y + 15),
             (x + 46, y)]
    lower = [(x + 46, y), (x + 24, y - 17), (x, y - 22), (x - 24, y - 17)]
    pen.poly(smooth(upper + lower, True, 6), fill=colour)
    pen.line([(x - 44, y), (x, y - 3), (x + 44, y)], dark(colour, 0.35), 2.5)
    if gloss:
        with pen.pic.glass(pen) as g:
            g.ellipse(x + 14, y - 11, 10, 4, fill=(255, 255, 255, 150), outline=None)


def eyeball(pic, pen, n, eyes=MK_EYES):
    colour = EYE_COLOURS[n - 1]
    for ex, ey in eyes:
        outline = arc_points(ex, ey, EYE_R[0] - 1, EYE_R[1] - 1, 0, 360, 40)
        with pic.clip(pen, outline) as p:
            p.circle(ex, ey, 21, fill=colour, width=2)
            p.circle(ex, ey, 21 * 0.55, fill=dark(colour, 0.45), outline=None)
            p.circle(ex, ey, 8, fill=BLACK, outline=None)
            p.circle(ex + 7, ey + 8, 5, fill=WHITE, outline=None)
            p.circle(ex - 7, ey - 7, 2.5, fill=WHITE, outline=None)
        pen.ellipse(ex, ey, EYE_R[0], EYE_R[1], fill=None)


def lashes(pic, pen, n, eyes=MK_EYES):
    colour = LASH_COLOURS[n - 1]
    count = [5, 6, 4, 7, 5, 6, 8, 5, 6, 7][n - 1]
    length = [14, 18, 12, 20, 16, 22, 15, 24, 18, 20][n - 1]
    for ex, ey in eyes:
        lid = arc_points(ex, ey + 1, EYE_R[0] + 2, EYE_R[1] + 2, 180, 0, 24)
        pen.line(lid, colour, 7)
        side = -1 if ex < FACE[0] else 1
        for i in range(count):
            t = (i + 0.5) / count

            a = math.radians(180 - 180 * t)
            bx, by = ex + (EYE_R[0] + 2) * math.cos(a), ey + 1 + (EYE_R[1] + 2) * math.sin(a)
            ox = math.cos(a) * 0.6 + side * 0.5 * (t if side > 0 else 1 - t)
            tip = (bx + ox * length, by + length * (0.8 + 0.4 * math.sin(a)))
            pen.curve([(bx, by), ((bx + tip[0]) / 2, (by + tip[1]) / 2 + 2), tip], colour, 3.5)


def lips(pic, pen, n):
    lips_shape(pen, LIP_COLOURS[n - 1])
    if n in (4, 8):
        for dx, dy in ((-20, -8), (6, -12), (24, -4)):
            pen.star(LIPS[0] + dx, LIPS[1] + dy, 3.5, fill=WHITE, outline=None)


def makeup_hair(pic, pen):
    fx, fy, rx, ry = FACE
    colour = HEROINE_HAIR
    with pic.layer(pen) as p:
        # her side ponytail, behind the hair round her face
        p.blob([(fx + rx - 10, 600), (fx + rx + 70, 610), (fx + rx + 120, 520), (fx + rx + 110, 380),
                (fx + rx + 70, 300), (fx + rx + 50, 420), (fx + rx + 20, 520)], fill=colour)
        p.blob([(fx - rx - 40, 140), (fx - rx - 30, 420), (fx - rx + 10, 640), (fx, 742), (fx + rx - 10, 640),
                (fx + rx + 30, 420), (fx + rx + 40, 140), (fx + rx - 10, 150), (fx + rx - 20, 380),
                (fx, 600), (fx - rx + 20, 380), (fx - rx + 10, 150)], fill=colour)
        p.ellipse(fx, fy - 8, rx - 6, ry - 14, fill=CLEAR, outline=None)
        fr = [(fx - rx - 10, 470)]
        for i in range(7):
            fr.append((fx - rx + 2 * rx * (i + 0.5) / 7, 540 + (18 if i % 2 else 0)))
        fr += [(fx + rx + 10, 470), (fx + rx - 20, 640), (fx, 700), (fx - rx + 20, 640)]
        p.blob(fr, fill=colour, steps=6)
        p.curve([(fx - 70, 650), (fx - 30, 600)], light(colour, 0.35), 8)
        p.curve([(fx + 40, 660), (fx + 80, 600)], light(colour, 0.35), 8)
        p.star(fx + 118, 622, 28, fill=YELLOW)


def makeup_panel(kind, n):
    ex, ey = MK_EYES[0]

    def eye_item(pic, pen):
        pen.ellipse(ex, ey, EYE_R[0], EYE_R[1], fill=WHITE)
        eyeball(pic, pen, n if kind == "ball" else 1, eyes=MK_EYES[:1])
        if kind == "lash":
            lashes(pic, pen, n, eyes=MK_EYES[:1])

    if kind == "lips":
        return thumb(120, 70, LIP_COLOURS[n - 1], (LIPS[0] - 52, LIPS[1] - 30, LIPS[0] + 52, LIPS[1] + 24),
                     lambda pic, pen: lips(pic, pen, n), pad=8)
    colour = EYE_COLOURS[n - 1] if kind == "ball" else LASH_COLOURS[n - 1]
    box = (ex - 62, ey - 34, ex + 62, ey + 40) if kind == "ball" else (ex - 80, ey - 32, ex + 80, ey + 62)
    return thumb(120, 70, colour, box, eye_item, pad=6)


def mascara_tool(n):
    """The eyelash brush: bristles at the top, so that they cross the eyes on its path."""
    colour = LASH_COLOURS[n - 1] if n != 1 else PINK
    pic = Pic(60, 130)
    pen = pic.pen
    pen.rect(-14, -64, 14, -8, fill=colour, r=7)
    pen.rect(-14, -20, 14, -8, fill=GOLD, r=3)
    pen.rect(-3, -8, 3, 30, fill=GREY_METAL)
    pen.rect(-9, 30, 9, 62, fill=BLACK, r=8)
    for y in range(33, 62, 5):
        pen.line([(-12, y), (12, y)], BLACK, 2)
    return pic.finish()


GREY_METAL = (190, 190, 205)


def lipstick_tool(n):
    """The lipstick: the coloured bullet at the top, so that it crosses the lips on its path."""
    colour = LIP_COLOURS[n - 1]
    pic = Pic(50, 100)
    pen = pic.pen
    pen.rect(-18, -50, 18, -4, fill=dark(colour, 0.1) if n != 6 else PINK, r=5)
    pen.rect(-18, -14, 18, -4, fill=GOLD, r=2)
    pen.rect(-13, -4, 13, 22, fill=GOLD, r=2)
    pen.poly([(-10, 22), (10, 22), (10, 40), (-10, 50)], fill=colour)
    with pic.glass() as g:
        g.rect(-6, 24, -2, 42, fill=(255, 255, 255, 120), outline=None)
    return pic.finish()


def makeup_girl_pic():
    w, h, c = MAKEUP
    pic = Pic(w, h, c)
    makeup_girl(pic, pic.pen)
    return pic.finish()


def makeup_layer(fn, n):
    w, h, c = MAKEUP
    pic = Pic(w, h, c)
    fn(pic, pic.pen, n)
    return pic.finish()


def makeup_hair_pic():
    w, h, c = MAKEUP
    pic = Pic(w, h, c)
    makeup_hair(pic, pic.pen)
    return pic.finish()


def made_up_face(pic, pen, n=1):
    """The makeup girl with items applied (level cards)."""
    makeup_girl(pic, pen)
    eyeball(pic, pen, n)
    lashes(pic, pen, 1)
    lips(pic, pen, 2)
    makeup_hair(pic, pen)


MAKEUP_BOX = (223, 12, 823, 752)


# ================================================================== juice girl
JUICE_GIRL = (300, 640, (877, 407))
J_HEAD = (880, 596, 58, 62)


def juice_girl(pic, pen):
    cx, cy, rx, ry = J_HEAD
    pen.blob([(816, 90), (812, 470), (880, 500), (948, 470), (944, 90)], fill=TEAL)  # shirt
    pen.blob([(832, 90), (836, 440), (880, 452), (924, 440), (928, 90)], fill=WHITE)  # apron
    pen.heart(880, 380, 16, fill=PINK, width=2)
    limb(pen, [(820, 456), (790, 360), (800, 250)], 26, TEAL)  # arm down to the counter
    pen.circle(802, 236, 16, fill=SKIN)
    pen.rect(866, 486, 894, 536, fill=SKIN, r=6)
    for ex in (cx - rx + 2, cx + rx - 2):
        pen.circle(ex, cy - 2, 11, fill=SKIN)
    draw_face(pen, cx, cy, rx, ry, [(cx - 21, cy + 5), (cx + 21, cy + 5)], mouth=False)
    draw_hair(pic, pen, 1, head=J_HEAD)


def juice_hand(pic, pen):
    """The girl's other arm, raised in a wave."""
    limb(pen, [(940, 456), (986, 420), (1000, 520)], 26, TEAL)
    pen.circle(1000, 540, 20, fill=SKIN)
    for i, a in enumerate((60, 80, 100, 120)):

        x, y = 1000 + 24 * math.cos(math.radians(a)), 540 + 24 * math.sin(math.radians(a))
        pen.ellipse(x, y, 5, 9, fill=SKIN, width=2)


def juice_lips(pic, pen):
    cx, cy, rx, ry = J_HEAD
    pen.blob([(cx - 16, cy - 30), (cx, cy - 33), (cx + 16, cy - 30), (cx + 8, cy - 44), (cx, cy - 46),
              (cx - 8, cy - 44)], fill=(220, 60, 100), width=2.5)
    pen.curve([(cx - 9, cy - 34), (cx, cy - 37), (cx + 9, cy - 34)], WHITE, 3)


def juice_part(fn):
    w, h, c = JUICE_GIRL
    pic = Pic(w, h, c)
    fn(pic, pic.pen)
    return pic.finish()


# ================================================================== skating girl (side view)
RUN_GIRL = (160, 378, (148, 307))
R_HEAD = (160, 420, 40, 42)


def run_girl(pic, pen, helmet_colour=PINK):
    cx, cy, rx, ry = R_HEAD
    # ponytail flying back
    pen.blob([(cx - 20, cy + 20), (cx - 62, cy + 30), (cx - 76, cy), (cx - 60, cy - 20), (cx - 30, cy)],
             fill=HEROINE_HAIR)
    pen.star(cx - 34, cy + 16, 7, fill=YELLOW, width=1.5)  # her clip, at the ponytail's root
    # back arm and leg
    limb(pen, [(140, 330), (112, 300), (96, 318)], 16, SKIN_SHADE)
    limb(pen, [(136, 250), (112, 200), (102, 158)], 20, SKIN_SHADE)
    skate(pen, 96, 132, dark(PINK, 0.15))
    # body: top and skirt
    pen.blob([(128, 370), (176, 372), (178, 300), (186, 250), (120, 250), (126, 300)], fill=PURPLE)
    pen.poly([(116, 262), (190, 262), (200, 222), (108, 222)], fill=PINK)
    # front leg and arm
    limb(pen, [(164, 240), (178, 196), (176, 160)], 20, SKIN)
    skate(pen, 172, 132, PINK)
    limb(pen, [(166, 356), (192, 320), (210, 338)], 16, SKIN)
    pen.circle(212, 342, 10, fill=SKIN)
    pen.rect(146, 368, 170, 392, fill=SKIN, r=5)
    # head, face turned to the right
    pen.ellipse(cx, cy, rx, ry, fill=SKIN)
    pen.circle(cx - 26, cy - 2, 9, fill=SKIN)
    pen.ellipse(cx + 18, cy + 4, 6, 9, fill=BLACK, width=1.2)
    pen.circle(cx + 20, cy + 7, 2.2, fill=WHITE, outline=None)
    pen.curve([(cx + 10, cy - 16), (cx + 20, cy - 22), (cx + 30, cy - 16)], (200, 60, 90), 3)
    with pic.glass(pen) as g:
        g.ellipse(cx + 16, cy - 10, 9, 5, fill=with_alpha(BLUSH, 150), outline=None)
    # fringe and helmet
    pen.blob([(cx - rx, cy + 4), (cx + rx - 6, cy + 20), (cx + rx - 10, cy + 36), (cx - rx + 6, cy + 38)],
             fill=HEROINE_HAIR)
    dome = arc_points(cx - 2, cy + 26, 46, 44, 0, 180, 24)
    pen.poly(dome, fill=helmet_colour)
    pen.rect(cx - 50, cy + 20, cx + 46, cy + 30, fill=dark(helmet_colour, 0.2), r=5)
    pen.star(cx - 6, cy + 48, 9, fill=YELLOW, width=2)
    pen.line([(cx - 30, cy + 20), (cx - 10, cy - 36)], dark(helmet_colour, 0.35), 3)


def skate(pen, x, y, colour):
    """A small roller skate whose wheels touch the ground at y - 14."""
    pen.blob([(x - 16, y + 34), (x + 10, y + 34), (x + 14, y + 20), (x + 30, y + 14), (x + 32, y + 4),
              (x - 20, y + 4)], fill=colour)
    pen.rect(x - 22, y - 2, x + 34, y + 6, fill=WHITE, width=2, r=3)
    for wx in (x - 12, x + 24):
        pen.circle(wx, y - 6, 8, fill=YELLOW, width=2.5)
        pen.circle(wx, y - 6, 2.5, fill=OUT, outline=None)


def run_blink(pic, pen):
    cx, cy, rx, ry = R_HEAD
    pen.ellipse(cx + 18, cy + 4, 8, 11, fill=SKIN, outline=None)
    pen.curve([(cx + 11, cy + 3), (cx + 18, cy), (cx + 25, cy + 3)], OUT, 2.5)


def run_part(fn):
    w, h, c = RUN_GIRL
    pic = Pic(w, h, c)
    fn(pic, pic.pen)
    return pic.finish()


RUN_GIRL_BOX = (68, 118, 228, 496)


# ------------------------------------------------------------------ catalogue
def pictures():
    yield "Girl_Ch.png", dressup_girl, ()
    yield "Eye_Blink.png", dressup_blink, ()
    yield "Shoes.png", worn, (shoes,)
    for n in range(1, 11):
        for kind, fn in (("Dress", dress), ("Gloves", gloves), ("Hair", draw_hair), ("Helmet", helmet),
                         ("Locket", locket)):
            yield "Girl_dressup_view_%s_Use_ (%d).png" % (kind, n), worn, (fn, n)
            yield "Girl_dressup_view_%s_Panel_ (%d).png" % (kind, n), dressup_panel, (kind, n)
        yield "Eye_ball_Use_ (%d).png" % n, makeup_layer, (eyeball, n)
        yield "Eye_Lesh_Use_ (%d).png" % n, makeup_layer, (lashes, n)
        yield "Lips_Use_ (%d).png" % n, makeup_layer, (lips, n)
        yield "Eye_ball_Panel_ (%d).png" % n, makeup_panel, ("ball", n)
        yield "Eye_Lesh_Panel_ (%d).png" % n, makeup_panel, ("lash", n)
        yield "Lips_Panel_ (%d).png" % n, makeup_panel, ("lips", n)
        yield "Move_Use_Objects_eye_Lesh_ (%d).png" % n, mascara_tool, (n,)
        yield "Move_Use_Objects_Lipstick_ (%d).png" % n, lipstick_tool, (n,)
    yield "makeup_Girl_charecter.png", makeup_girl_pic, ()
    yield "makeup_Hair.png", makeup_hair_pic, ()
    yield "Juice_Char_Girl_Ch.png", juice_part, (juice_girl,)
    yield "Juice_Char_Hand_Ch.png", juice_part, (juice_hand,)
    yield "Juice_Char_Lips_1.png", juice_part, (juice_lips,)
    yield "Skatiing_Girl.png", run_part, (run_girl,)
    yield "Skatiing_Eye_Blink.png", run_part, (run_blink,)
