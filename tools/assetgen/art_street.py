"""The skating run: the street, coins, obstacles, the jump button, the counter and the end panel.

The street is one periodic strip of 7 x 1024 units cut into the seven background pieces, so that
piece i ends exactly where piece i + 1 begins and piece 7 ends where piece 1 begins.  Everything on
it is either periodic with a period that divides 1024 (road marks, kerb, sidewalk tiles) or a
periodic function of the strip (hills), or an object drawn once at its place and once more one
strip length to the left or right when it crosses the strip's end.

Heights (scene y): road 0..150 (the girl's wheels touch it at 118), kerb 150..160, sidewalk
160..200, houses and trees 200..~470, coins fly at 567, far above the roofs.
"""
import math

from PIL import Image

from draw import (BLUE, BROWN, DARK_GOLD, DARK_GREEN, GOLD, GREEN, GREY, LIGHT_GREY, LILAC, ORANGE, OUT,
                  PINK, PURPLE, RED, SKY, TEAL, WHITE, YELLOW, Pic, arc_points, dark, light)
from art_ui import cloud, icon_arrow, panel, plate

STRIP = 7 * 1024
PIECE = 1024


def hill(x, base, amp, terms):
    return base + amp * sum(a * math.sin(2 * math.pi * k * x / STRIP + p) for k, a, p in terms)


HOUSE_COLOURS = [PINK, (255, 220, 120), SKY, (170, 230, 150), LILAC, (255, 190, 140)]
# (kind, strip x, variant); every piece gets a mix of houses, trees, shops and lamps
SCENERY = []
for i in range(28):
    SCENERY.append((["house", "tree", "shop", "tree", "lamp", "house", "bush"][i % 7], i * 256 + 60 + (i * 37) % 90,
                    i))


def draw_house(pen, x, v):
    c = HOUSE_COLOURS[v % len(HOUSE_COLOURS)]
    w, h = 150 + (v % 3) * 20, 150 + (v % 4) * 24
    pen.rect(x - w / 2, 200, x + w / 2, 200 + h, fill=c)
    roof = [RED, BROWN, PURPLE][v % 3]
    pen.poly([(x - w / 2 - 14, 200 + h), (x, 200 + h + 70), (x + w / 2 + 14, 200 + h)], fill=roof)
    for wx in (x - w / 4, x + w / 4):
        pen.rect(wx - 20, 200 + h - 70, wx + 20, 200 + h - 26, fill=SKY, width=2.5)
        pen.line([(wx, 200 + h - 70), (wx, 200 + h - 26)], OUT, 2)
    pen.rect(x - 18, 200, x + 18, 262, fill=BROWN, r=4)
    pen.circle(x + 10, 230, 3, fill=GOLD, outline=None)


def draw_shop(pen, x, v):
    c = HOUSE_COLOURS[(v + 2) % len(HOUSE_COLOURS)]
    pen.rect(x - 100, 200, x + 100, 380, fill=c)
    for k in range(8):
        pen.poly([(x - 100 + k * 25, 340), (x - 75 + k * 25, 340), (x - 75 + k * 25, 310), (x - 100 + k * 25, 310)],
                 fill=RED if k % 2 else WHITE, width=2)
    pen.rect(x - 80, 220, x + 20, 300, fill=SKY, width=2.5)
    pen.rect(x + 36, 200, x + 80, 290, fill=BROWN)
    pen.rect(x - 70, 350, x + 70, 374, fill=WHITE, r=6, width=2)
    pen.circle(x - 50, 362, 8, fill=[ORANGE, PINK, GREEN][v % 3], width=1.5)


def draw_tree(pen, x, v):
    pen.rect(x - 12, 200, x + 12, 300, fill=BROWN)
    g = [GREEN, (120, 200, 90), DARK_GREEN][v % 3]
    for dx, dy, r in ((-34, 300, 44), (34, 300, 44), (0, 350, 56), (0, 296, 40)):
        pen.circle(x + dx, dy, r, fill=g, outline=None)
    for dx, dy, r in ((-34, 300, 44), (34, 300, 44), (0, 350, 56)):
        pen.circle(x + dx, dy, r, fill=None, width=2.5)
    for dx, dy, r in ((-34, 300, 42), (34, 300, 42), (0, 350, 54), (0, 296, 40)):
        pen.circle(x + dx, dy, r, fill=g, outline=None)
    if v % 2 == 0:
        for dx, dy in ((-30, 320), (20, 360), (30, 300)):
            pen.circle(x + dx, dy, 7, fill=RED, width=1.5)


def draw_lamp(pen, x, v):
    pen.rect(x - 5, 200, x + 5, 400, fill=(80, 80, 100))
    pen.rect(x - 20, 398, x + 20, 420, fill=YELLOW, r=8)


def draw_bush(pen, x, v):
    for dx, r in ((-40, 28), (0, 36), (40, 28)):
        pen.circle(x + dx, 214, r, fill=(110, 190, 90))
    for dx, r in ((-40, 26), (0, 34), (40, 26)):
        pen.circle(x + dx, 214, r, fill=(110, 190, 90), outline=None)
    pen.circle(x - 10, 226, 6, fill=PINK, width=1.5)
    pen.circle(x + 22, 218, 6, fill=YELLOW, width=1.5)


DRAW = {"house": draw_house, "shop": draw_shop, "tree": draw_tree, "lamp": draw_lamp, "bush": draw_bush}


def street_piece(i):
    pic = Pic(PIECE, 768, (512, 384))
    x0 = (i - 1) * PIECE
    pic.gradient(0, 0, PIECE, 768, (100, 180, 250), (200, 236, 255))
    pen = pic.pen
    # far hills: periodic over the strip
    for base, amp, terms, colour in (
            (330, 40, [(3, 1.0, 0.3), (7, 0.5, 1.1), (11, 0.3, 2.0)], (170, 220, 160)),
            (280, 30, [(5, 1.0, 0.9), (9, 0.6, 0.2), (16, 0.25, 1.4)], (140, 205, 130))):
        pts = [(x, hill(x0 + x, base, amp, terms)) for x in range(-8, PIECE + 9, 4)]
        pen.poly([(-8, 0)] + pts + [(PIECE + 8, 0)], fill=colour, outline=None)
        pen.line(pts, dark(colour, 0.25), 3, round_ends=False)
    # clouds and scenery, drawn with every copy that reaches into this piece
    objects = [("cloud", 300 + k * 900, k) for k in range(8)] + SCENERY
    for kind, sx, v in objects:
        for shift in (-STRIP, 0, STRIP):
            x = sx + shift - x0
            if -260 < x < PIECE + 260:
                if kind == "cloud":
                    cloud(pen, x, 640 + (v % 3) * 30, 1.1 + (v % 2) * 0.3)
                else:
                    DRAW[kind](pen, x, v)
    # sidewalk, kerb, road: marks with periods that divide 1024
    pen.rect(-4, 160, PIECE + 4, 200, fill=(222, 218, 230), outline=None)
    for x in range(-32, PIECE + 64, 64):  # no mark meets the edge of a piece
        pen.line([(x, 160), (x + 16, 200)], (190, 186, 200), 2, round_ends=False)
    pen.line([(-4, 200), (PIECE + 4, 200)], OUT, 3, round_ends=False)
    for x in range(-32, PIECE, 64):
        pen.rect(x, 150, x + 64, 160, fill=RED if ((x + 32) // 64) % 2 else WHITE, outline=None)
    pen.rect(-4, 0, PIECE + 4, 150, fill=(96, 92, 112), outline=None)
    pen.line([(-4, 150), (PIECE + 4, 150)], OUT, 3, round_ends=False)
    for x in range(0, PIECE, 128):
        pen.rect(x + 24, 66, x + 104, 76, fill=(250, 240, 190), outline=None, r=3)
    for x in range(0, PIECE, 32):
        pen.circle(x + 11, 30 + (x % 96) / 4, 2, fill=(110, 106, 128), outline=None)
    return pic.finish()


def coin_art(pen, x, y, r):
    pen.circle(x, y, r, fill=GOLD)
    pen.circle(x, y, r * 0.74, fill=None, outline=DARK_GOLD, width=2.5)
    pen.star(x, y, r * 0.5, fill=(255, 236, 120), outline=DARK_GOLD, width=2)


def coin():
    pic = Pic(64, 64)
    coin_art(pic.pen, 0, 0, 30)
    with pic.glass() as g:
        g.ellipse(-12, 14, 8, 5, fill=(255, 255, 255, 160), outline=None)
    return pic.finish()


def trail(pen, x, ys, length=14):
    """Short strokes trailing behind something that comes at the girl from the right."""
    for k, y in enumerate(ys):
        pen.line([(x + (k % 2) * 4, y), (x + (k % 2) * 4 + length, y)], (255, 255, 255), 5)
        pen.line([(x + (k % 2) * 4, y), (x + (k % 2) * 4 + length, y)], dark(LIGHT_GREY, 0.25), 2.5)


def wheel(pen, x, y, r, rim=LIGHT_GREY):
    pen.circle(x, y, r, fill=(60, 54, 70))
    pen.circle(x, y, r * 0.45, fill=rim, width=2)


def beach_ball(pic, pen, cx, cy, r, turn=0):
    """A ball of six coloured segments, turned by `turn` degrees (it rolls)."""
    pen.circle(cx, cy, r, fill=WHITE)
    with pic.clip(pen, arc_points(cx, cy, r - 1, r - 1, 0, 360, 40)) as p:
        for k, c in enumerate((RED, WHITE, BLUE, YELLOW, GREEN, WHITE)):
            a0, a1 = math.radians(turn + k * 60), math.radians(turn + k * 60 + 60)
            p.poly([(cx, cy), (cx + 2 * r * math.cos(a0), cy + 2 * r * math.sin(a0)),
                    (cx + 2 * r * math.cos(a1), cy + 2 * r * math.sin(a1))], fill=c, outline=None)
    pen.circle(cx, cy, r * 0.2, fill=WHITE, width=2)
    pen.circle(cx, cy, r, fill=None)
    with pic.glass(pen) as g:
        g.ellipse(cx - r * 0.35, cy + r * 0.45, r * 0.3, r * 0.16, fill=(255, 255, 255, 130), outline=None)


def obstacle(n):
    """Things that roll or run at the girl, as fast as they come: a toy car, a beach ball, a toy
    bus, a ball riding a skateboard. Each fills its picture (the picture is the box she must
    clear), nose to the left where she is, speed lines trailing on the right."""
    w, h = OBSTACLES[n]
    pic = Pic(w, h)
    pen = pic.pen
    b, t = -h / 2, h / 2
    if n == 1:  # a red toy car
        pen.blob([(-57, b + 12), (-58, b + 30), (-40, b + 40), (-22, t - 3), (20, t - 3), (36, b + 40),
                  (46, b + 36), (47, b + 12)], fill=RED)
        pen.poly([(-17, b + 40), (-9, t - 9), (4, t - 9), (4, b + 40)], fill=light(SKY, 0.3), width=2)
        pen.poly([(10, b + 40), (10, t - 9), (18, t - 9), (28, b + 40)], fill=light(SKY, 0.3), width=2)
        pen.circle(-52, b + 26, 5, fill=YELLOW, width=2)  # headlight
        pen.rect(-36, b + 30, -22, b + 33, fill=WHITE, outline=None, r=1)
        for x in (-32, 26):
            wheel(pen, x, b + 12, 12)
        trail(pen, 44, (b + 30, b + 42, t - 12))
    elif n == 2:  # a beach ball
        beach_ball(pic, pen, -12, 0, h / 2 - 2, turn=20)
        trail(pen, 28, (-16, 0, 16), 18)
    elif n == 3:  # a yellow toy bus
        pen.rect(-45, b + 12, 38, t - 2, fill=YELLOW, r=12)
        for x in (-34, -14, 6):
            pen.rect(x, b + 36, x + 14, t - 12, fill=light(SKY, 0.3), width=2, r=3)
        pen.rect(-45, b + 26, 38, b + 31, fill=ORANGE, outline=None)
        pen.circle(-41, b + 20, 4, fill=WHITE, width=1.5)
        for x in (-26, 22):
            wheel(pen, x, b + 12, 11)
        trail(pen, 36, (b + 22, b + 40, t - 12))
    else:  # a ball riding a skateboard
        deck = [(-52, b + 22), (-46, b + 14), (36, b + 14), (44, b + 22), (40, b + 24), (34, b + 20),
                (-42, b + 20), (-48, b + 24)]
        pen.poly(deck, fill=TEAL, width=2.5)
        for x in (-32, 22):
            wheel(pen, x, b + 7, 6.5, YELLOW)
        ball_r = (t - (b + 20)) / 2 - 0.5
        beach_ball(pic, pen, -5, b + 20 + ball_r, ball_r, turn=-25)
        trail(pen, 40, (b + 30, t - 10), 12)
    return pic.finish()


# obstacle sizes (width, height): see README for the arithmetic that fixes them
OBSTACLES = {1: (120, 64), 2: (104, 72), 3: (96, 72), 4: (110, 56)}


def jump_button(pressed):
    pic = Pic(180, 100)
    pen = pic.pen
    colour = (70, 190, 100) if not pressed else (50, 150, 80)
    dy = -4 if pressed else 0
    plate(pen, -88, -48, 88, 48 + dy, colour, pic=pic)
    icon_arrow("up")(pic, pen, (-78, -30 + dy, -18, 34 + dy))
    pen.text(36, 2 + dy, "JUMP", 32)
    return pic.finish()


def counter_overlay():
    """A screen-sized overlay drawn at (512, 334): the coin counter box at the top right, where the
    label sits at (930, 637)."""
    pic = Pic(1024, 768, (512, 334))
    pen = pic.pen
    pen.rect(856, 612, 1010, 664, fill=WHITE, r=24, width=3.5)
    coin_art(pen, 880, 638, 20)
    return pic.finish()


def end_panel():
    pic = Pic(560, 440)
    pic.img.alpha_composite(panel(560, 440, PURPLE, inner=(250, 240, 255)).resize(pic.img.size))
    return pic.finish()


def result(win):
    pic = Pic(440, 180)
    pen = pic.pen
    if win:
        pen.star(-170, 40, 36, fill=YELLOW)
        pen.star(170, 40, 36, fill=YELLOW)
        pen.star(0, 66, 24, fill=YELLOW)
        pen.text(0, -10, "YOU WIN!", 70, fill=YELLOW, stroke_w=6)
        for x in (-120, -40, 40, 120):
            coin_art(pen, x, -66, 16)
    else:
        pen.text(0, 10, "GAME OVER", 62, fill=(255, 120, 120), stroke_w=6)
        pen.circle(0, -58, 26, fill=(255, 230, 120))
        pen.circle(-9, -52, 3.5, fill=OUT, outline=None)
        pen.circle(9, -52, 3.5, fill=OUT, outline=None)
        pen.curve([(-10, -70), (0, -64), (10, -70)], OUT, 3)
    return pic.finish()


def backdrop():
    """The dark backdrop behind the end panel: darkest behind the panel (560 x 440 in the middle)
    and clearing towards the corners, where the win's fireworks burst, so they stay bright."""
    w, h, solid, reach = 1024, 768, 150, 100.0
    hx, hy = 560 / 2 + 12, 440 / 2 + 12
    img = Image.new("RGBA", (w, h))
    px = img.load()
    for y in range(h):
        dy = max(0.0, abs(y + 0.5 - h / 2) - hy)
        for x in range(w):
            dx = max(0.0, abs(x + 0.5 - w / 2) - hx)
            u = min(1.0, math.hypot(dx, dy) / reach)
            px[x, y] = (12, 8, 20, int(round(solid * (1 - u * u * (3 - 2 * u)) + 10 * u)))
    return img


def speed_lines():
    pic = Pic(120, 200)
    with pic.glass() as g:
        for k, y in enumerate(range(-80, 90, 32)):
            g.line([(-50 + (k % 2) * 20, y), (40, y)], (255, 255, 255, 150), 6)
    return pic.finish()


def foot_icon():
    pic = Pic(29, 29)
    pic.pen.rect(-13, -13, 13, 13, fill=PINK, width=2, r=5)
    pic.pen.circle(0, 0, 6, fill=YELLOW, width=1.5)
    return pic.finish()


def pictures():
    for i in range(1, 8):
        yield "Sketing_Play Area_Backgrounds_ (%d).png" % i, street_piece, (i,)
    for n in range(1, 5):
        yield "Object_Street_ (%d).png" % n, obstacle, (n,)
    yield "Coin.png", coin, ()
    yield "Girl_Play_Area_Jump_ (1).png", jump_button, (False,)
    yield "Girl_Play_Area_Jump_ (2).png", jump_button, (True,)
    yield "Point_Count.png", counter_overlay, ()
    yield "Panel_Use.png", end_panel, ()
    yield "Game_Over.png", result, (False,)
    yield "You_Win.png", result, (True,)
    yield "Black_Bg.png", backdrop, ()
    yield "Girl_Play_Area_Space_ (1).png", speed_lines, ()
    yield "Icon-29.png", foot_icon, ()
