"""Screen backgrounds, the level cards, the menu characters and the category buttons.

The level cards and menu characters reuse the drawings of the levels themselves (through shrinking
pens), so a child sees on the card what the level holds.
"""
import math

from draw import (BLUE, BROWN, DARK_GREEN, GOLD, GREEN, LILAC, ORANGE, PINK, PURPLE, RED, SKY, TEAL,
                  WHITE, YELLOW, Pic, dark, light)
import art_girl
import art_juice
import art_skate
import art_street
from art_ui import button, cloud, confetti, room_bg


def gradient_bg(top, bottom, seed, stars=True):
    pic = Pic(1024, 768)
    pic.gradient(-512, -384, 512, 384, top, bottom)
    if stars:
        with pic.glass() as g:
            for i in range(30):
                u, v = (i * 0.618034 + seed * 0.11) % 1, (i * 0.754877 + seed * 0.29) % 1
                g.star(-500 + u * 1000, -370 + v * 740, 6 + (i % 4) * 3, fill=(255, 255, 255, 110), outline=None)
    return pic


def loading_bg():
    pic = gradient_bg((150, 100, 220), (255, 170, 210), 1)
    confetti(pic.pen, 3, 26, (-500, -370, 500, 370))
    return pic.finish()


def level_bg():
    pic = gradient_bg((90, 200, 240), (190, 240, 200), 2)
    confetti(pic.pen, 5, 20, (-500, -370, 500, 370))
    return pic.finish()


def park_bg():
    pic = Pic(1024, 768, (512, 384))
    pic.gradient(0, 0, 1024, 768, (110, 190, 250), (210, 240, 255))
    pen = pic.pen
    pen.circle(900, 680, 60, fill=YELLOW, outline=None)
    for x, y, s in ((160, 600, 1.2), (620, 660, 1.0), (880, 520, 0.8)):
        cloud(pen, x, y, s)
    for base, amp, k, colour in ((300, 50, 2.2, (160, 215, 150)), (230, 40, 3.1, (120, 200, 110))):
        pts = [(x, base + amp * math.sin(x / 1024 * k * math.pi)) for x in range(0, 1025, 8)]
        pen.poly([(0, 0)] + pts + [(1024, 0)], fill=colour, outline=None)
        pen.line(pts, dark(colour, 0.25), 3, round_ends=False)
    pen.rect(0, 0, 1024, 120, fill=(100, 190, 90), outline=None)
    for i in range(24):
        x = 20 + i * 43
        y = 30 + (i * 37) % 70
        pen.line([(x, y - 14), (x, y)], DARK_GREEN, 3)
        for a in range(0, 360, 72):
            pen.circle(x + 6 * math.cos(math.radians(a)), y + 6 * math.sin(math.radians(a)), 4,
                       fill=[PINK, YELLOW, WHITE, LILAC][i % 4], outline=None)
        pen.circle(x, y, 3, fill=ORANGE, outline=None)
    return pic.finish()


def dress_room():
    return room_bg((255, 214, 232), (255, 226, 240), (214, 170, 130), 1)


def makeup_room():
    return room_bg((230, 210, 255), (240, 226, 255), (200, 160, 140), 2, decoration="lights")


def skate_shop():
    """The skate room: wheels on one shelf each side, high on the wall, clear of the home button
    on the left and of the Up arrow on the right."""
    pic = Pic(1024, 768)
    pic.img.alpha_composite(room_bg((200, 240, 236), (214, 248, 244), (170, 170, 190), 3).resize(pic.img.size))
    pen = pic.pen
    colours = [PINK, YELLOW, SKY, GREEN, ORANGE, PURPLE, RED, TEAL]
    for side in (-1, 1):
        pen.rect(side * 300, 240, side * 500, 250, fill=BROWN, r=3)
        for k in range(4):
            x = side * (470 - k * 50)
            c = colours[k + (4 if side > 0 else 0)]
            art_skate.wheel(pen, x, 272, c, k + (5 if side > 0 else 1), r=20)
    return pic.finish()


def progress(back):
    pic = Pic(500, 50) if back else Pic(480, 34)
    pen = pic.pen
    if back:
        pen.rect(-248, -23, 248, 23, fill=(90, 50, 110), r=23, width=4)
    else:
        pen.rect(-239, -16, 239, 16, fill=PINK, r=16, outline=None)
        with pic.clip(pen, [(-239, -16), (239, -16), (239, 16), (-239, 16)]) as p:
            for x in range(-260, 260, 40):
                p.poly([(x, -16), (x + 18, -16), (x + 36, 16), (x + 18, 16)], fill=light(PINK, 0.35), outline=None)
        with pic.glass() as g:
            g.rect(-230, 2, 230, 10, fill=(255, 255, 255, 90), outline=None, r=4)
    return pic.finish()


def ornament():
    """A sunburst flower that turns behind the title."""
    pic = Pic(300, 300)
    pen = pic.pen
    colours = [YELLOW, ORANGE, PINK, LILAC]
    for k in range(16):
        a0, a1 = math.radians(k * 22.5 - 7), math.radians(k * 22.5 + 7)
        pen.poly([(0, 0), (146 * math.cos(a0), 146 * math.sin(a0)), (146 * math.cos(a1), 146 * math.sin(a1))],
                 fill=colours[k % 4], width=2)
    for k in range(8):
        a = math.radians(k * 45)
        pen.circle(56 * math.cos(a), 56 * math.sin(a), 30, fill=PINK, width=2.5)
    pen.circle(0, 0, 44, fill=YELLOW, width=3)
    pen.star(0, 0, 26, fill=ORANGE, width=2)
    return pic.finish()


def main_girl():
    pic = Pic(360, 600)
    art_girl.dressed_girl(pic, pic.fit(art_girl.DRESS_GIRL_BOX), dress_n=1, hair_n=1, locket_n=2)
    return pic.finish()


def menu_skater():
    pic = Pic(170, 250)
    art_girl.run_girl(pic, pic.fit(art_girl.RUN_GIRL_BOX, pad=2), helmet_colour=SKY)
    return pic.finish()


# ------------------------------------------------------------------ level cards
CARDS = {1: ("MAKEUP", PINK), 2: ("DRESS UP", PURPLE), 3: ("JUICE", ORANGE), 4: ("SKATE STYLE", TEAL),
         5: ("SKATE RUN", BLUE)}


def level_card(n):
    word, colour = CARDS[n]
    pic = Pic(680, 480)
    pen = pic.pen
    pen.rect(-336, -236, 336, 236, fill=colour, r=40, width=5)
    pic.gradient(-316, -176, 316, 216, light(colour, 0.85), light(colour, 0.55))
    pen.rect(-316, -176, 316, 216, fill=None, outline=WHITE, width=4, r=26)
    if n == 1:
        art_girl.made_up_face(pic, pic.fit(art_girl.MAKEUP_BOX, (-150, -176, 150, 214)), 4)
        for k, x in enumerate((-250, 230)):
            tool = art_girl.LIP_COLOURS[k + 1]
            p = pic.fit((-30, -60, 30, 60), (x - 30, -120, x + 30, 40))
            p.rect(-18, -50, 18, -4, fill=dark(tool, 0.1), r=5)
            p.rect(-13, -4, 13, 22, fill=GOLD, r=2)
            p.poly([(-10, 22), (10, 22), (10, 40), (-10, 50)], fill=tool)
    elif n == 2:
        art_girl.dressed_girl(pic, pic.fit(art_girl.DRESS_GIRL_BOX, (-120, -176, 120, 214)), dress_n=7, hair_n=1,
                              helmet_n=None, gloves_n=None, locket_n=4)
        for k, (x, y) in enumerate(((-230, 80), (230, 80), (-230, -80), (230, -80))):
            p = pic.fit((380, 220, 636, 506), (x - 60, y - 60, x + 60, y + 60))
            art_girl.dress(pic, p, [1, 4, 6, 8][k])
    elif n == 3:
        p = pic.fit((-60, -104, 60, 110), (-60, -170, 120, 150))
        p.poly(art_juice.BOTTLE, fill=(210, 238, 255))
        p.poly([(-49, -88), (-43, -94), (43, -94), (49, -88), (49, 20), (-49, 20)], fill=art_juice.FLAVOUR_COLOURS[3],
               outline=None)
        p.poly(art_juice.BOTTLE, fill=None, width=4)
        p.heart(0, -40, 14, fill=PINK, width=2)
        for k, (x, y, i) in enumerate(((-230, 100, 1), (-150, 20, 3), (-240, -80, 4), (220, 110, 9),
                                        (240, -10, 2), (200, -110, 12))):
            art_juice.fruit(pic, pic.fit((-52, -52, 52, 56), (x - 45, y - 45, x + 45, y + 45)), i)
        art_juice.glass_of(pic, pic.fit((-40, -50, 40, 70), (-170, -170, -70, -40)), 1, 0, 0, 1)
    elif n == 4:
        art_skate.whole_skate(pic, pic.fit(art_skate.SKATE_BOX, (-200, -176, 200, 214)), shoe_n=8, lace_n=4,
                              sticker_n=1, wheel_n=4)
    else:
        pen.rect(-316, -176, 316, -110, fill=(96, 92, 112), outline=None)
        for x in range(-300, 300, 90):
            pen.rect(x, -146, x + 50, -140, fill=(250, 240, 190), outline=None)
        art_girl.run_girl(pic, pic.fit(art_girl.RUN_GIRL_BOX, (-200, -150, 0, 200)))
        for k in range(4):
            art_street.coin_art(pen, 60 + k * 70, 120 + (k % 2) * 20, 26)
        p = pic.fit((-60, -36, 60, 36), (120, -150, 260, -60))
        art_street.beach_ball(pic, p, 0, 0, 34, turn=20)  # the run's obstacles roll at her
    pen.rect(-316, -176, 316, 216, fill=None, outline=WHITE, width=4, r=26)
    # number badge and word
    pen.circle(-290, 200, 48, fill=YELLOW, width=4)
    pen.text(-290, 202, str(n), 60, fill=WHITE, stroke_w=5)
    pen.rect(-200, -228, 200, -172, fill=WHITE, r=28, width=4)
    pen.text(0, -200, word, 40, fill=colour, stroke_w=3)
    return pic.finish()


# ------------------------------------------------------------------ category buttons
def dressup_icon(kind):
    boxes = {"Dress": (380, 220, 636, 506), "Gloves": (396, 300, 452, 388), "Hair": (400, 440, 614, 700),
             "Helmet": (424, 494, 590, 690), "Locket": (470, 470, 544, 540)}

    def draw(pic, pen, box):
        p = pic.fit(boxes[kind], box)
        if kind == "Dress":
            art_girl.dress(pic, p, 1)
        elif kind == "Gloves":
            glove_icon(pic.fit((-50, -62, 50, 50), box), YELLOW)
        elif kind == "Hair":
            cx, cy, rx, ry = art_girl.HEAD
            p.ellipse(cx, cy, rx, ry, fill=art_girl.SKIN)
            art_girl.draw_hair(pic, p, 2)
        elif kind == "Helmet":
            art_girl.helmet(pic, p, 5)
        else:
            art_girl.locket(pic, p, 1)
    return draw


def glove_icon(pen, colour):
    """One glove seen from the back: a cuff, four fingers and a thumb spread out, so that it reads
    as a glove at button size (the worn gloves, long and closed, read as bottles there)."""
    pen.blob([(-24, -22), (-47, -2), (-44, 10), (-34, 8), (-20, -4)], fill=colour)  # thumb
    for x, top in ((-19, 36), (-6, 46), (7, 44), (20, 30)):
        pen.rect(x - 7, -4, x + 7, top, fill=colour, r=7, width=2.5)
    pen.rect(-27, -42, 27, 10, fill=colour, r=12)
    pen.heart(0, -16, 9, fill=PINK, width=2)
    pen.rect(-25, -62, 25, -40, fill=light(colour, 0.55), r=6)


def makeup_icon(kind):
    def draw(pic, pen, box):
        ex, ey = art_girl.MK_EYES[0]
        if kind == "lips":
            x, y = art_girl.LIPS
            art_girl.lips(pic, pic.fit((x - 50, y - 26, x + 50, y + 20), box), 2)
            return
        p = pic.fit((ex - 60, ey - 30, ex + 60, ey + 60), box)
        p.ellipse(ex, ey, art_girl.EYE_R[0], art_girl.EYE_R[1], fill=WHITE)
        one = art_girl.MK_EYES[:1]
        if kind == "ball":
            art_girl.eyeball(pic, p, 2, eyes=one)
        else:
            art_girl.eyeball(pic, p, 1, eyes=one)
            art_girl.lashes(pic, p, 1, eyes=one)
    return draw


def pictures():
    yield "Portrait_BG.png", loading_bg, ()
    yield "Level_Bg.png", level_bg, ()
    yield "Main_Bg.png", park_bg, ()
    yield "Dress_button_Bg.png", dress_room, ()
    yield "makeup_Backgrounds.png", makeup_room, ()
    yield "Skatting_Dressip_Bg.png", skate_shop, ()
    yield "progress-back.png", progress, (True,)
    yield "progress-up.png", progress, (False,)
    yield "Animation.png", ornament, ()
    yield "Main_Charecter.png", main_girl, ()
    yield "Sketing_Animation.png", menu_skater, ()
    for n in range(1, 6):
        yield "Level_View_%d.png" % n, level_card, (n,)
    for i, (kind, colour) in enumerate((("Dress", PINK), ("Gloves", BLUE), ("Hair", ORANGE), ("Helmet", GREEN),
                                        ("Locket", PURPLE)), 1):
        yield "Dress_button_%d.png" % i, button, (120, 70, colour, dressup_icon(kind))
    for i, (kind, colour) in enumerate((("ball", SKY), ("lash", PURPLE), ("lips", RED)), 1):
        yield "Makeup_btn%d.png" % i, button, (130, 110, colour, makeup_icon(kind))
