"""Buttons, panels and the menu screens: loading screen, main menu, level selection, exit pop-up.

Every button is a rounded plate with a darker lip and a highlight, a symbol and, where a child may
be helped by it, a word; the same plate is used on every screen.
"""
import math

from draw import (BLUE, BROWN, CREAM, GREEN, GREY, LILAC, ORANGE, OUT, PINK, PURPLE, RED, SKY, TEAL, WHITE,
                  YELLOW, Pic, arc_points, dark, light, font)

# ------------------------------------------------------------------ plates and symbols
def plate(pen, x0, y0, x1, y1, colour, r=None, pic=None):
    """A raised rounded plate: lip, face, highlight."""
    r = min(x1 - x0, y1 - y0) / 2 - 1 if r is None else r
    pen.rect(x0, y0, x1, y1, fill=dark(colour, 0.3), r=r)
    pen.rect(x0, y0 + 6, x1, y1, fill=colour, r=r, outline=None)
    pen.rect(x0, y0, x1, y1, fill=None, r=r)
    if pic is not None:
        with pic.glass(pen) as g:
            g.rect(x0 + r * 0.5, y1 - (y1 - y0) * 0.42, x1 - r * 0.5, y1 - 6, fill=(255, 255, 255, 70),
                   outline=None, r=min(r, (y1 - y0) * 0.18))


def button(w, h, colour, icon=None, word=None, word_size=None, round_=False):
    """A button picture w x h: plate, then icon(pic, pen, box) and/or a word."""
    pic = Pic(w, h)
    pen = pic.pen
    x0, y0, x1, y1 = -w / 2 + 2, -h / 2 + 2, w / 2 - 2, h / 2 - 2
    if round_:
        pen.ellipse(0, 0, w / 2 - 2, h / 2 - 2, fill=dark(colour, 0.3))
        pen.ellipse(0, 3, w / 2 - 5, h / 2 - 6, fill=colour, outline=None)
        pen.ellipse(0, 0, w / 2 - 2, h / 2 - 2, fill=None)
        with pic.glass() as g:
            g.ellipse(0, h * 0.2, w * 0.3, h * 0.16, fill=(255, 255, 255, 80), outline=None)
    else:
        plate(pen, x0, y0, x1, y1, colour, pic=pic)
    if icon and word:
        ix1 = x0 + min(y1 - y0, (x1 - x0) * 0.45) - 4
        icon(pic, pen, (x0 + 10, y0 + 12, ix1, y1 - 10))
        pen.text((ix1 + x1) / 2, 2, word, fit_size(word, word_size or h * 0.36, x1 - ix1 - 14))
    elif icon:
        m = min(w, h) * 0.16
        icon(pic, pen, (x0 + m, y0 + m + 2, x1 - m, y1 - m + 2))
    elif word:
        pen.text(0, 3, word, fit_size(word, word_size or h * 0.4, w - 30))
    return pic.finish()


def fit_size(word, size, width):
    """The largest text size up to `size` at which `word` is at most `width` wide."""
    while size > 8 and font(size).getlength(word) > width:
        size -= 1
    return size


def box_centre(box):
    x0, y0, x1, y1 = box
    return (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2


def icon_play(pic, pen, box):
    cx, cy, hw, hh = box_centre(box)
    s = min(hw, hh)
    pen.poly([(cx - s * 0.55, cy + s * 0.8), (cx + s * 0.85, cy), (cx - s * 0.55, cy - s * 0.8)], fill=WHITE)


def icon_home(pic, pen, box):
    cx, cy, hw, hh = box_centre(box)
    s = min(hw, hh)
    pen.poly([(cx - s, cy + s * 0.05), (cx, cy + s * 0.95), (cx + s, cy + s * 0.05)], fill=RED)
    pen.rect(cx - s * 0.7, cy - s * 0.85, cx + s * 0.7, cy + s * 0.1, fill=WHITE)
    pen.rect(cx - s * 0.2, cy - s * 0.85, cx + s * 0.2, cy - s * 0.25, fill=BROWN, width=2)


def icon_arrow(direction):
    def draw(pic, pen, box):
        cx, cy, hw, hh = box_centre(box)
        s = min(hw, hh)
        d = 1 if direction == "up" else -1
        pen.poly([(cx - s * 1.0, cy - d * s * 0.35), (cx, cy + d * s * 0.85), (cx + s * 1.0, cy - d * s * 0.35),
                  (cx + s * 0.45, cy - d * s * 0.35), (cx + s * 0.45, cy - d * s * 0.9),
                  (cx - s * 0.45, cy - d * s * 0.9), (cx - s * 0.45, cy - d * s * 0.35)], fill=WHITE)
    return draw


def icon_replay(pic, pen, box):
    cx, cy, hw, hh = box_centre(box)
    s = min(hw, hh) * 0.8
    arc = arc_points(cx, cy, s, s, 120, 400, 30)
    pen.line(arc, OUT, 17)
    pen.line(arc, WHITE, 11)
    ex, ey = arc[-1]
    a = math.radians(400 + 90)
    pen.poly([(ex + 18 * math.cos(a - 1.9), ey + 18 * math.sin(a - 1.9)),
              (ex + 22 * math.cos(a), ey + 22 * math.sin(a)),
              (ex + 18 * math.cos(a + 1.9), ey + 18 * math.sin(a + 1.9))], fill=WHITE)


def icon_more(pic, pen, box):
    cx, cy, hw, hh = box_centre(box)
    s = min(hw, hh)
    for i, c in enumerate((YELLOW, PINK, SKY, GREEN)):
        x = cx + (i % 2 - 0.5) * s
        y = cy + (0.5 - i // 2) * s
        pen.rect(x - s * 0.42, y - s * 0.42, x + s * 0.42, y + s * 0.42, fill=c, r=s * 0.15)


def icon_door(pic, pen, box):
    """Leaving: a doorway swung open, light beyond it, and an arrow stepping out through it."""
    cx, cy, hw, hh = box_centre(box)
    s = min(hw, hh)
    x0, x1, y0, y1 = cx - s * 0.55, cx + s * 0.35, cy - s * 0.9, cy + s * 0.9
    pen.rect(x0 - 6, y0, x1 + 6, y1 + 6, fill=dark(BROWN, 0.1), r=4)  # frame
    pen.rect(x0, y0, x1, y1, fill=CREAM, width=2)  # the light outside
    pen.poly([(x0, y0), (x0, y1), (x0 - s * 0.45, y1 - s * 0.22), (x0 - s * 0.45, y0 + s * 0.12)],
             fill=light(BROWN, 0.25))  # the door, open towards us
    pen.circle(x0 - s * 0.34, cy - s * 0.05, 3.5, fill=YELLOW, width=1.5)
    ay = cy - s * 0.05
    pen.poly([(cx - s * 0.35, ay + s * 0.14), (cx + s * 0.25, ay + s * 0.14), (cx + s * 0.25, ay + s * 0.38),
              (cx + s * 0.85, ay), (cx + s * 0.25, ay - s * 0.38), (cx + s * 0.25, ay - s * 0.14),
              (cx - s * 0.35, ay - s * 0.14)], fill=ORANGE, width=2.5)


def icon_video(pic, pen, box):
    cx, cy, hw, hh = box_centre(box)
    s = min(hw, hh)
    pen.rect(cx - s, cy - s * 0.62, cx + s * 0.35, cy + s * 0.62, fill=WHITE, width=2, r=s * 0.2)
    pen.poly([(cx + s * 0.35, cy), (cx + s, cy + s * 0.5), (cx + s, cy - s * 0.5)], fill=WHITE, width=2)
    pen.poly([(cx - s * 0.55, cy + s * 0.35), (cx - s * 0.05, cy), (cx - s * 0.55, cy - s * 0.35)], fill=RED,
             outline=None)


def frame(pen, x0, y0, x1, y1, colour, inner=None, r=26):
    """A framed panel filling the box x0..x1, y0..y1."""
    pen.rect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, fill=colour, r=r, width=4)
    pen.rect(x0 + 12, y0 + 12, x1 - 12, y1 - 12, fill=inner or light(colour, 0.6),
             outline=light(colour, 0.9), width=2.5, r=r - 8)
    for x, y in ((x0 + 20, y1 - 20), (x1 - 20, y1 - 20), (x0 + 20, y0 + 20), (x1 - 20, y0 + 20)):
        pen.circle(x, y, 4, fill=WHITE, width=1.5)


def panel(w, h, colour, inner=None, r=26):
    """A framed panel (backs of item slots, category buttons, end panel, pop-ups)."""
    pic = Pic(w, h)
    frame(pic.pen, -w / 2, -h / 2, w / 2, h / 2, colour, inner, r)
    return pic.finish()


def side_panel(w, h, colour, right):
    """An item side panel w x h whose frame ends `right` units right of the picture's centre, the
    rest transparent: placed with its centre 61 units from the screen's right edge, its frame
    still ends inside the screen."""
    pic = Pic(w, h)
    frame(pic.pen, -w / 2, -h / 2, right, h / 2, colour)
    return pic.finish()


def badge_video():
    """The lock mark over an odd item until the category is unlocked: a video badge in the tile's
    top right corner, leaving the item itself in view."""
    pic = Pic(112, 66)
    pen = pic.pen
    pen.rect(4, 2, 44, 31, fill=ORANGE, r=9)
    icon_video(pic, pen, (10, 8, 38, 26))
    return pic.finish()


# ------------------------------------------------------------------ backgrounds
def sky_bg(pic, top=(110, 190, 250), bottom=(210, 240, 255)):
    pic.gradient(-512, -384, 512, 384, top, bottom)


def cloud(pen, x, y, s=1.0, colour=WHITE):
    for dx, dy, r in ((-40, 0, 28), (-10, 14, 36), (28, 4, 30), (54, -6, 20), (0, -10, 30)):
        pen.circle(x + dx * s, y + dy * s, r * s, fill=colour, outline=None)


def confetti(pen, seed, n, box, colours=(PINK, YELLOW, SKY, GREEN, PURPLE, ORANGE)):
    """Little stars and dots scattered by a fixed sequence (no randomness)."""
    x0, y0, x1, y1 = box
    for i in range(n):
        u = ((i * 0.618034 + seed * 0.1313) % 1.0)
        v = ((i * 0.754877 + seed * 0.377) % 1.0)
        x, y = x0 + u * (x1 - x0), y0 + v * (y1 - y0)
        c = colours[i % len(colours)]
        if i % 3 == 0:
            pen.star(x, y, 9, fill=c, width=2)
        else:
            pen.circle(x, y, 5, fill=c, outline=None)


def garland(pen, kind, y=372, sag=20, colours=(PINK, YELLOW, SKY, GREEN, PURPLE, ORANGE)):
    """A string hung across the top of the wall from five hooks, with little flags or light bulbs
    on it, so that the row of colours reads as a party decoration."""
    def at(x):  # the string between two hooks 256 apart sags in a parabola
        u = ((x + 512) % 256) / 256
        return y - sag * 4 * u * (1 - u)
    pen.line([(x, at(x)) for x in range(-512, 513, 8)], dark(LILAC, 0.4), 2.5)
    for k, x in enumerate(range(-492, 512, 40)):
        top, c = at(x), colours[k % len(colours)]
        if kind == "flags":
            pen.poly([(x - 13, top), (x + 13, top), (x, top - 26)], fill=c, width=2)
        else:
            pen.rect(x - 4, top - 7, x + 4, top, fill=GREY, width=1.5, r=1)
            pen.ellipse(x, top - 15, 7, 10, fill=light(c, 0.35), width=2)


def room_bg(wall, stripe, floor, seed=0, decoration="flags"):
    """A bright room: striped wall, a wide window under a scalloped pelmet, a string of flags or
    lights along the top, a floor; 1024 x 768.  The window is wider than any character standing
    in front of it and has no hanging curtains, which read as ears or pigtails behind a head."""
    pic = Pic(1024, 768)
    pen = pic.pen
    pen.rect(-512, -384, 512, 384, fill=wall, outline=None)
    for x in range(-512, 512, 64):
        pen.rect(x, -384, x + 26, 384, fill=stripe, outline=None)
    pen.rect(-512, -384, 512, -210, fill=floor, outline=None)
    pen.rect(-512, -214, 512, -198, fill=dark(floor, 0.2), outline=None)
    for x in range(-512, 512, 128):
        pen.line([(x, -384), (x + 60, -214)], dark(floor, 0.12), 3)
    # window with sky
    pen.rect(-240, 100, 240, 300, fill=SKY, width=6, r=10)
    cloud(pen, -150, 220, 0.8)
    cloud(pen, 130, 160, 0.6)
    pen.circle(170, 250, 24, fill=YELLOW, outline=None)
    pen.line([(0, 100), (0, 300)], OUT, 6)
    pen.line([(-240, 200), (240, 200)], OUT, 6)
    pen.rect(-256, 92, 256, 104, fill=light(BROWN, 0.3), r=4)  # sill
    for x in range(-250, 251, 25):  # pelmet: scallops under a band
        pen.circle(x, 298, 12.5, fill=PINK, width=2.5)
    pen.rect(-262, 296, 262, 324, fill=PINK, r=6)
    garland(pen, decoration)
    return pic.finish()


def exit_bg():
    """The exit question's screen: a light sky, soft hills, a smiling star asking the question on
    the left (the answers are on the right), and a band under the message so that its white
    letters stay readable on the light picture."""
    pic = Pic(1024, 768)
    pen = pic.pen
    sky_bg(pic, (168, 222, 255), (236, 248, 255))
    cloud(pen, -380, 300, 0.9)
    cloud(pen, -40, 330, 0.7)
    pen.circle(-470, 360, 60, fill=light(YELLOW, 0.2), outline=None)
    for k, (c, y, amp) in enumerate(((light(GREEN, 0.45), -150, 40), (light(GREEN, 0.25), -200, 30))):
        pts = [(x, y + amp * math.sin((x + 512) / 1024 * 2 * math.pi * (1.5 + k) + k)) for x in range(-512, 513, 16)]
        pen.poly(pts + [(512, -384), (-512, -384)], fill=c, outline=None)
    # the card with the asking star
    pen.rect(-452, -130, 100, 330, fill=dark(LILAC, 0.1), r=40, outline=None)
    pen.rect(-460, -120, 92, 340, fill=WHITE, r=40, width=4)
    confetti(pen, 7, 10, (-430, -100, 70, 310))
    pen.star(-200, 100, 150, fill=YELLOW, width=5, inner=0.55)
    for ex in (-245, -155):
        pen.ellipse(ex, 120, 14, 19, fill=OUT, outline=None)
        pen.circle(ex + 5, 128, 5, fill=WHITE, outline=None)
    for bx in (-275, -125):
        pen.ellipse(bx, 80, 16, 9, fill=light(PINK, 0.3), outline=None)
    pen.curve([(-235, 70), (-200, 50), (-165, 70)], OUT, 5)
    # a speech bubble with the question mark
    pen.blob([(-20, 230), (60, 250), (80, 180), (40, 130), (-30, 140), (-50, 190)], fill=light(SKY, 0.5), width=3.5)
    pen.poly([(-30, 150), (-75, 120), (-10, 140)], fill=light(SKY, 0.5), outline=None)
    pen.text(18, 190, "?", 78, fill=PURPLE, stroke=WHITE, stroke_w=4)
    # under the message (two lines centred 284 units below the middle)
    pen.rect(-392, -372, 392, -196, fill=dark(PURPLE, 0.05), r=36, width=4)
    pen.rect(-380, -362, 380, -206, fill=None, outline=LILAC, width=2.5, r=28)
    return pic.finish()


# ------------------------------------------------------------------ titles
def title_pic(w, h, size):
    pic = Pic(w, h)
    pen = pic.pen
    pen.rect(-w / 2 + 10, -h / 2 + 10, w / 2 - 10, h / 2 - 30, fill=PURPLE, r=36, width=5)
    pen.rect(-w / 2 + 22, -h / 2 + 20, w / 2 - 22, h / 2 - 42, fill=None, outline=LILAC, width=3, r=28)
    colours = [PINK, YELLOW, SKY, GREEN, ORANGE, PINK, YELLOW]
    word = "PLAY DAY"
    x = -size * 0.3 * (len(word) - 1)
    for i, ch in enumerate(word):
        pen.text(x + i * size * 0.6, 8 + (6 if i % 2 else -4), ch, size, fill=colours[i % 7], stroke_w=size / 10)
    pen.star(-w / 2 + 30, h / 2 - 30, 22, fill=YELLOW)
    pen.star(w / 2 - 30, h / 2 - 36, 18, fill=PINK)
    pen.star(w / 2 - 60, -h / 2 + 22, 12, fill=SKY)
    return pic.finish()


# ------------------------------------------------------------------ catalogue
def pictures():
    yield "play_button.png", button, (230, 96, GREEN, icon_play, "PLAY")
    yield "More_Games_Button.png", button, (230, 90, BLUE, icon_more, "MORE")
    yield "play.png", button, (210, 120, GREEN, icon_play, "PLAY")
    yield "More_Button_skate.png", button, (110, 96, BLUE, icon_more)
    yield "Level_Sc.png", button, (96, 96, ORANGE, icon_home, None, None, True)
    yield "home.png", button, (96, 96, ORANGE, icon_home, None, None, True)
    yield "Reset.png", button, (96, 96, GREEN, icon_replay, None, None, True)
    yield "YES.png", button, (220, 110, ORANGE, icon_door, "YES")  # yes leaves the level: a door out
    yield "NO.png", button, (220, 110, GREEN, icon_play, "NO")  # no keeps playing
    yield "trans-bg.png", exit_bg, ()
    yield "MORE.png", button, (220, 110, BLUE, icon_more, "MORE")
    yield "Dress_button_Up.png", button, (100, 80, PURPLE, icon_arrow("up"))
    yield "Dress_button_Down.png", button, (100, 80, PURPLE, icon_arrow("down"))
    yield "Skatting_Dressup_Side_Up.png", button, (100, 80, TEAL, icon_arrow("up"))
    yield "Skatting_Dressup_Side_down.png", button, (100, 80, TEAL, icon_arrow("down"))
    yield "video-ad-btn.png", badge_video, ()
    yield "Dress_button_Panel.png", panel, (150, 420, PINK)
    yield "Dress_button_SidePanel.png", side_panel, (150, 390, PURPLE, 59)
    yield "makeup_Panel.png", panel, (150, 420, PINK)
    yield "Skatting_Dressup_Panel_use.png", panel, (120, 400, TEAL)
    yield "Skatting_Dressup_Side panel.png", side_panel, (140, 390, TEAL, 58)
    yield "Portrait_Tittle.png", title_pic, (600, 200, 84)
    yield "Title.png", title_pic, (560, 180, 76)
