#!/usr/bin/python3
"""Tests of the asset generator: the check's comparison, the catalogue, the sizes that play relies on.

Run: /usr/bin/python3 -m unittest discover -s tools/assetgen -p 'test_*.py'
"""
import hashlib
import math
import os
import plistlib
import random
import subprocess
import sys
import tempfile
import unittest

from PIL import ImageChops, ImageStat

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import art_ui  # noqa: E402
import assetgen  # noqa: E402
import names  # noqa: E402
import particles  # noqa: E402
import sounds  # noqa: E402

PACK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def render(name):
    fn, args = assetgen.PICTURES[name]
    return fn(*args)


def band(s, rate, lo=300.0, hi=3400.0):
    """The samples through a speech-band filter (a high-pass and a low-pass, two poles each)."""
    def biquad(x, f, kind):
        w = 2 * math.pi * f / rate
        a = math.sin(w) / math.sqrt(2)
        c = math.cos(w)
        if kind == "low":
            b = ((1 - c) / 2, 1 - c, (1 - c) / 2)
        else:
            b = ((1 + c) / 2, -(1 + c), (1 + c) / 2)
        a0, a1, a2 = 1 + a, -2 * c, 1 - a
        y, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
        for v in x:
            out = (b[0] * v + b[1] * x1 + b[2] * x2 - a1 * y1 - a2 * y2) / a0
            x2, x1, y2, y1 = x1, v, y1, out
            y.append(out)
        return y
    return biquad(biquad(s, lo, "high"), hi, "low")


def pitch_hz(s, rate):
    """The median fundamental of the voiced 30 ms frames: the shortest lag (120..600 Hz) whose
    normalised autocorrelation comes within 10 % of the frame's best, which keeps octave errors out."""
    n, found = int(0.03 * rate), []
    loud = max(abs(v) for v in s)
    lo, hi = rate // 600, rate // 120
    for start in range(0, len(s) - n - hi, n // 2):
        f = s[start:start + n]
        if max(abs(v) for v in f) < loud * 0.3:
            continue
        e0 = sum(v * v for v in f)
        nacf = []
        for k in range(lo, hi):
            g = s[start + k:start + k + n]
            r = sum(a * b for a, b in zip(f, g))
            nacf.append(r / math.sqrt(e0 * sum(v * v for v in g) + 1e-12))
        top = max(nacf)
        if top < 0.7:
            continue
        for i in range(1, len(nacf) - 1):
            if nacf[i] >= 0.9 * top and nacf[i] >= nacf[i - 1] and nacf[i] >= nacf[i + 1]:
                found.append(rate / (lo + i))
                break
    found.sort()
    return found[len(found) // 2] if found else 0.0


def render_tile_colour(kind, n):
    import art_skate
    from draw import LILAC, TEN
    if n == 9:
        return LILAC
    return art_skate.wheel_colour(n) if kind == "wheel" else TEN[n - 1]


class CheckMode(unittest.TestCase):
    def test_compare_names_each_differing_missing_and_extra_file(self):
        with tempfile.TemporaryDirectory() as ref, tempfile.TemporaryDirectory() as fresh:
            def put(root, name, data):
                path = os.path.join(root, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
            put(ref, "same.png", b"a")
            put(fresh, "same.png", b"a")
            put(ref, "fonts/changed.ttf", b"old")
            put(fresh, "fonts/changed.ttf", b"new")
            put(fresh, "Girl_dressup_view_Hair_Use_ (3).png", b"x")  # made but not in the pack
            put(ref, "stale.mp3", b"y")  # in the pack but no longer made
            self.assertEqual(assetgen.compare(ref, fresh),
                             ["missing: Girl_dressup_view_Hair_Use_ (3).png", "differs: fonts/changed.ttf",
                              "extra: stale.mp3"])

    def test_same_picture_twice_gives_the_same_bytes(self):
        for name in ("Sketing_Play Area_Backgrounds_ (7).png", "Girl_dressup_view_Hair_Use_ (6).png"):
            self.assertEqual(assetgen.draw.png_bytes(render(name)), assetgen.draw.png_bytes(render(name)), name)


class Hermetic(unittest.TestCase):
    SPEECH = ("awesome.mp3", "kids_arrive.mp3")

    def speech_made_in(self, home, extra_env):
        """The digests of the speech files as a fresh generator process makes them with this home."""
        code = ("import hashlib, sys, sounds\n"
                "for n in sys.argv[1:]: print(hashlib.sha256(sounds.mp3_bytes(n)).hexdigest())\n")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home}
        env.update(extra_env)
        out = subprocess.run([sys.executable, "-c", code] + list(self.SPEECH), env=env, check=True,
                             capture_output=True, cwd=os.path.dirname(os.path.abspath(__file__))).stdout
        return out.split()

    def test_speech_is_the_same_bytes_from_two_fresh_empty_homes(self):
        # The speech tool's first run in a home used to change its output; a home that has run it
        # before (with the audio client's folder in it) and a different locale must not matter either.
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b, \
                tempfile.TemporaryDirectory() as used:
            os.makedirs(os.path.join(used, ".config", "pulse"))
            first = self.speech_made_in(a, {})
            second = self.speech_made_in(b, {"LANG": "C", "LC_ALL": "C", "XDG_RUNTIME_DIR": b})
            third = self.speech_made_in(used, {"LANG": "en_US.UTF-8"})
            self.assertEqual(len(first), len(self.SPEECH))
            for n, x, y, z in zip(self.SPEECH, first, second, third):
                self.assertEqual(x, y, n + " depends on the home it is made in")
                self.assertEqual(x, z, n + " depends on the speech tool having run before")
            self.assertEqual(os.listdir(a), [], "the generator wrote into the user's home")
            with open(os.path.join(PACK, self.SPEECH[0]), "rb") as f:
                self.assertEqual(first[0].decode(), hashlib.sha256(f.read()).hexdigest())


class PackSize(unittest.TestCase):
    def test_no_large_file_ships_twice(self):
        # the label font was once shipped under two names; small pictures that two screens name
        # alike may repeat, anything large must not
        seen = {}
        for n in assetgen.pack_files(PACK):
            path = os.path.join(PACK, n)
            if os.path.getsize(path) < 32 * 1024:
                continue
            with open(path, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            self.assertFalse(digest in seen, "%s is the same file as %s" % (n, seen.get(digest)))
            seen[digest] = n
        self.assertIn("arial.ttf", seen.values())


class Catalogue(unittest.TestCase):
    def test_every_name_the_game_forms_is_made_and_nothing_else(self):
        made = set(assetgen.catalogue())
        self.assertEqual(made, names.all_names())
        self.assertIn("Sketing_Play Area_Backgrounds_ (7).png", made)
        self.assertIn("Skatting_Dressup_Side panel.png", made)
        self.assertNotIn("Sketing_Play Area_Backgrounds_ (8).png", made)

    def test_particle_files_are_finite_bursts_with_generated_textures(self):
        made = set(assetgen.catalogue())
        for name in particles.EFFECTS:
            d = plistlib.loads(particles.plist_bytes(name))
            self.assertGreater(d["duration"], 0, name)
            self.assertIn(d["textureFileName"], made, name)
            self.assertNotIn("textureImageData", d, name)
            self.assertIn(d["emitterType"], (0, 1), name)

    def test_fireworks_keep_their_colour_on_a_light_wall_and_on_the_dark_backdrop(self):
        spark = render("particle_spark.png").convert("RGBA")
        w, h = spark.size
        core, rim = spark.getpixel((w // 2, h // 2)), spark.getpixel((w // 2, int(h * 0.17)))
        self.assertGreater(core[0], 240)
        self.assertLess(rim[0], 110)  # a dark rim that shows on white once tinted
        self.assertGreater(rim[3], 150)
        for name in ("FW_Blue.plist", "FW_Green.plist", "FW_Pink.plist", "FW_Yellow.plist"):
            d = plistlib.loads(particles.plist_bytes(name))
            self.assertEqual((d["blendFuncSource"], d["blendFuncDestination"]), particles.NORMAL, name)
            rgb = [d["startColor" + c] for c in ("Red", "Green", "Blue")]
            self.assertGreater(max(rgb) - min(rgb), 0.6, name)  # a strong colour, never near white
        # the backdrop is dark behind the end panel and clears where the win's fireworks burst
        back = render("Black_Bg.png").convert("RGBA")
        middle = back.getpixel((512, 384))[3]
        self.assertGreater(middle, 128)
        for x, y in ((108, 638), (898, 638), (935, 141), (134, 141)):
            self.assertLess(back.getpixel((x, 767 - y))[3], middle / 2, (x, y))


class ExitQuestion(unittest.TestCase):
    def test_the_exit_screen_is_light_and_its_white_message_still_readable(self):
        def luminance(c):
            def lin(v):
                v /= 255
                return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
            return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2])
        bg = render("trans-bg.png").convert("RGB")
        self.assertEqual(bg.size, (1024, 768))
        grey = bg.convert("L")
        self.assertGreater(sum(grey.getdata()) / (1024 * 768 * 255), 0.55)
        # the message: two lines of 50-unit white letters centred at (512, 100), about 690 x 120
        behind = bg.crop((512 - 350, 768 - 165, 512 + 350, 768 - 35))
        brightest = max(luminance(c) for c in behind.getdata())
        self.assertGreaterEqual(1.05 / (brightest + 0.05), 4.5, "white on the message band")
        # yes leaves (warm), no stays and plays on (green)
        def mean_colour(name):
            im = render(name).convert("RGBA")
            return ImageStat.Stat(im.convert("RGB"), mask=im.getchannel("A").point(lambda a: 255 * (a > 200))).mean
        yes, no = mean_colour("YES.png"), mean_colour("NO.png")
        self.assertGreater(yes[0], yes[1])
        self.assertGreater(no[1], no[0])


class Clothes(unittest.TestCase):
    def test_one_heroine_on_every_screen_that_shows_her(self):
        # her auburn hair and yellow star clip, in the menu, the makeup close-up, the dress-up
        # level's first hair, the kitchen and on the street
        import art_girl
        from draw import YELLOW
        for name in ("Main_Charecter.png", "makeup_Hair.png", "Girl_dressup_view_Hair_Use_ (1).png",
                     "Juice_Char_Girl_Ch.png", "Skatiing_Girl.png"):
            colours = dict((c[:3], k) for k, c in render(name).convert("RGBA").getcolors(1 << 20) if c[3] == 255)
            opaque = sum(colours.values())
            self.assertGreater(colours.get(art_girl.HEROINE_HAIR, 0) / opaque, 0.04, name + ": her hair")
            self.assertGreater(colours.get(YELLOW, 0), 20, name + ": her star clip")

    def test_each_of_the_ten_dresses_helmets_and_gloves_is_its_own_shape(self):
        # recolours of one cut have the same lines inside them (edges of the picture without its
        # colours); a pair of items may share only part of theirs: helmets and gloves keep one
        # base (a dome, a hand), dresses share far less
        from PIL import ImageFilter
        def lines(name):
            im = render(name).convert("RGBA")
            inner = im.convert("L").filter(ImageFilter.FIND_EDGES).point(lambda v: 255 * (v > 60))
            inner = ImageChops.multiply(inner, im.getchannel("A").point(lambda a: 255 * (a > 250)))
            return set(i for i, v in enumerate(inner.filter(ImageFilter.MaxFilter(3)).getdata()) if v)
        for kind, most in (("Dress", 0.6), ("Helmet", 0.9), ("Gloves", 0.9)):
            items = [lines("Girl_dressup_view_%s_Use_ (%d).png" % (kind, n)) for n in range(1, 11)]
            for i in range(10):
                for j in range(i + 1, 10):
                    shared = len(items[i] & items[j]) / len(items[i] | items[j])
                    self.assertLess(shared, most, "%s %d and %d share %.0f %% of their lines" % (kind, i + 1, j + 1, 100 * shared))

class Sizes(unittest.TestCase):
    def test_worn_layers_share_their_character_canvas(self):
        for base, layer in (("Girl_Ch.png", "Girl_dressup_view_Locket_Use_ (10).png"),
                            ("makeup_Girl_charecter.png", "Lips_Use_ (4).png"),
                            ("makeup_Girl_charecter.png", "makeup_Hair.png"),
                            ("Sketing_Dressup_Use_Color_Shoes_ (2).png", "Sketing_Dressup_Use_Wheel_Front_ (9).png"),
                            ("Skatiing_Girl.png", "Skatiing_Eye_Blink.png")):
            self.assertEqual(render(base).size, render(layer).size, layer)

    def test_street_pieces_are_screen_sized(self):
        for i in (1, 7):
            self.assertEqual(render("Sketing_Play Area_Backgrounds_ (%d).png" % i).size, (1024, 768))

    def test_skating_boxes_make_the_run_playable(self):
        gw, gh = render("Skatiing_Girl.png").size
        foot = render("Icon-29.png").size
        cw, ch = render("Coin.png").size
        girl_y, foot_y, coin_y, obstacle_y, jump = 307, 146, 567, 148, 200
        # coins: out of reach on the ground, reached at the top of a jump
        self.assertLess(girl_y + gh / 2, coin_y - ch / 2)
        self.assertGreaterEqual(girl_y + gh / 2 + jump, coin_y - ch / 2)
        for n in range(1, 5):
            w, h = render("Object_Street_ (%d).png" % n).size
            # on the ground the foot box and the obstacle share heights ...
            self.assertLessEqual(abs(foot_y - obstacle_y), (foot[1] + h) / 2)
            # ... and a test every 6 frames at 16 units a frame cannot miss the overlap
            self.assertGreaterEqual(w + foot[0], 6 * 16, n)
            # a jump clears it with time to spare: the foot box stays above the obstacle for
            # longer than the overlap lasts, by at least half a second
            need = (obstacle_y + h / 2) - (foot_y - foot[1] / 2)
            above = math.sqrt(max(0.0, 1 - need / jump))  # 4 h t (1 - t) > need
            overlap = (w + foot[0]) / 16 / 60
            self.assertGreater(above - overlap, 0.5, n)

    def test_juice_pieces_fit_their_places(self):
        # the jar's handle stays inside its picture (its right and left columns are clear)
        jar = render("Juicer_Part_1.png").getchannel("A")
        w, h = jar.size
        self.assertEqual(max(jar.getpixel((x, y)) for x in (0, w - 1) for y in range(h)), 0)
        # the pop-up fruits are as large as their home places allow: no two boxes overlap, and the
        # nearest neighbours across and down leave at most 2 units between them
        homes = [(86, 543), (160, 534), (236, 542), (301, 547), (81, 431), (153, 428), (224, 433), (300, 429),
                 (87, 343), (163, 344), (234, 337), (297, 340)]
        fw, fh = render("Fruit_Selection_Pop_Fruit_ (1).png").size
        gap_x, gap_y = [], []
        for i, (x, y) in enumerate(homes):
            for u, v in homes[i + 1:]:
                self.assertFalse(abs(x - u) < fw and abs(y - v) < fh, "fruits at %s and %s overlap" % ((x, y), (u, v)))
                (gap_x if abs(y - v) < fh else gap_y).append(abs(x - u) - fw if abs(y - v) < fh else abs(y - v) - fh)
        self.assertLessEqual(min(gap_x), 2)
        self.assertLessEqual(min(gap_y), 2)
        # the bottle's cap fills its picture, the picture wider than the bottle's neck
        cap = render("Bottle_Cover.png")
        x0, y0, x1, y1 = cap.getchannel("A").getbbox()
        self.assertGreaterEqual(cap.width, 70)
        self.assertGreaterEqual((x1 - x0) / cap.width, 0.95)

    def test_street_obstacles_are_drawn_over_their_whole_box(self):
        # the picture is the box the girl has to clear: what is drawn reaches its top and both ends
        for n in range(1, 5):
            a = render("Object_Street_ (%d).png" % n).getchannel("A")
            x0, y0, x1, y1 = a.getbbox()
            self.assertLessEqual(y0, 2, n)
            self.assertGreaterEqual(y1, a.height - 2, n)
            self.assertGreaterEqual(x1 - x0, a.width * 0.9, n)

    def test_skate_items_leave_room_above_and_the_lock_badge_s_corner_clear(self):
        import art_girl, art_skate
        for kind, fmt in (("shoe", "Color_Shoes"), ("lace", "Less"), ("sticker", "Sticker"), ("wheel", "Wheel")):
            for n in (1, 3, 10):
                name = "Sketing_Dressup_Panel_%s_ (%d).png" % (fmt, n)
                item = render(name).convert("RGBA")
                w, h = item.size
                # the top slot (y 451) against the panel's top edge (290 + 195)
                top = 451 + h / 2 - item.getchannel("A").getbbox()[1]
                self.assertLessEqual(top, 485 - 10, name)
                # the badge (x 4..44, y 2..31 from the slot's centre) covers only the bare tile
                colour = art_skate.STICKER_COLOURS[n - 1] if kind == "sticker" else render_tile_colour(kind, n)
                bare = art_girl.thumb(w, h, colour, (0, 0, 1, 1), lambda pic, pen: None,
                                      tile_y=art_skate.SKATE_TILE, item_box=art_skate.SKATE_ITEM).convert("RGBA")
                corner = (w // 2 + 4, h // 2 - 31, w // 2 + 44, h // 2 - 2)
                self.assertIsNone(ImageChops.difference(item.crop(corner), bare.crop(corner)).getbbox(), name)

    def test_side_panels_end_inside_the_screen_and_hold_their_items(self):
        def opaque_x(name, centre):
            x0, _, x1, _ = render(name).getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox()
            w = render(name).size[0]
            return centre - w / 2 + x0, centre - w / 2 + x1
        # (panel, where the level puts it, an item of the level, the x of its slots)
        for panel, at, item, slots in (("Dress_button_SidePanel.png", 963, "Lips_Panel_ (1).png", (963, 965)),
                                       ("Dress_button_SidePanel.png", 940, "Girl_dressup_view_Dress_Panel_ (1).png",
                                        (938,)),
                                       ("Skatting_Dressup_Side panel.png", 964,
                                        "Sketing_Dressup_Panel_Wheel_ (1).png", (957, 960))):
            left, right = opaque_x(panel, at)
            self.assertLessEqual(right, 1024, (panel, at))
            for x in slots:
                item_left, item_right = opaque_x(item, x)
                self.assertGreaterEqual(item_left - left, 12, (item, x))  # inside the frame's rim
                self.assertGreaterEqual(right - item_right, 6, (item, x))

    def test_skate_room_leaves_the_home_button_and_the_up_arrow_on_plain_wall(self):
        room = art_ui.room_bg((200, 240, 236), (214, 248, 244), (170, 170, 190), 3).convert("RGB")
        shop = render("Skatting_Dressip_Bg.png").convert("RGB")
        for (x, y), (w, h) in (((61, 548), (96, 96)), ((960, 530), (100, 80))):  # home, Up
            box = (x - w // 2, 768 - (y + h // 2), x + w // 2, 768 - (y - h // 2))
            # the shop redraws the room through a resize, which softens edges by a few levels
            diff = ImageChops.difference(room.crop(box), shop.crop(box)).convert("L")
            self.assertLess(diff.getextrema()[1], 40, (x, y))


def decoded(name):
    """The samples (-1..1) and rate of a sound of the committed pack, as a decoder gives them back."""
    return sounds.decode(os.path.join(PACK, name))


class Sounds(unittest.TestCase):
    CELEBRATIONS = ("Star_win_01.mp3", "kids_arrive.mp3", "Nice.mp3", "perfect.mp3", "awesome.mp3", "coins_2.mp3")

    def test_effects_share_one_loudness_rewards_beat_the_soft_loss_and_nothing_clips(self):
        levels = {}
        for name in sorted(sounds.SOUNDS):
            s, _ = decoded(name)
            levels[name] = sounds.db(sounds.rms(s))
            self.assertLessEqual(sounds.db(max(abs(v) for v in s)), -1.0, name)
        for name, level in levels.items():
            if name not in ("Wrong_match.mp3", "bg_music.mp3"):
                self.assertAlmostEqual(level, sounds.TARGET_DB, delta=0.3, msg=name)
        self.assertLessEqual(levels["Wrong_match.mp3"], sounds.TARGET_DB - 5)
        for name in self.CELEBRATIONS:
            self.assertGreater(levels[name], levels["Wrong_match.mp3"] + 5, name)

    def test_praise_words_are_heard_clear_of_the_landing_chime_near_the_voice_s_own_pitch(self):
        # The chime and a praise word start together when an item lands; the word, in the speech
        # band, must stand well above what is left of the chime while it is spoken.
        chime, rate = decoded("item1.mp3")
        voice, pitch, speed = sounds.PRAISE_VOICE
        for name, text in (("Nice.mp3", "Nice!"), ("perfect.mp3", "Perfect!"), ("awesome.mp3", "Awesome!")):
            word, r = decoded(name)
            self.assertEqual(r, rate)
            both = [w + (chime[i] if i < len(chime) else 0.0) for i, w in enumerate(word)]
            start = int(sounds.PRAISE_AT * rate)
            spoken = band(word, rate)[start:start + int(0.4 * rate)]
            left = band(chime + [0.0] * len(word), rate)[start:start + int(0.4 * rate)]
            self.assertGreater(sounds.db(sounds.rms(spoken)), sounds.db(sounds.rms(left)) + 20, name)
            self.assertLess(sounds.db(sounds.rms(band(word[:start], rate))), sounds.db(sounds.rms(spoken)) - 20,
                            name + ": the word begins before the chime has ended")
            own = pitch_hz(sounds.speak(text, pitch, speed, voice).s, sounds.RATE)
            heard = pitch_hz(both[start:], rate)
            self.assertGreater(own, 150, name)
            self.assertLess(heard / own, 2 ** (2.5 / 12), "%s: %.0f Hz against the voice's %.0f Hz" % (name, heard, own))

    def test_music_is_long_whole_bars_and_silent_at_its_seam(self):
        s, rate = decoded("bg_music.mp3")
        bar = 4 * 60 * rate // sounds.BPM
        self.assertGreaterEqual(len(s) / rate, 90.0)  # a minute and a half before it repeats
        self.assertEqual(len(s) % bar, 0)
        tail, head = s[-rate // 100:], s[:rate // 1000]
        self.assertLess(max(abs(v) for v in tail), 1e-3)  # the last 10 ms have died away
        self.assertLess(max(abs(v) for v in head), 0.1)  # and the first 1 ms is still rising from silence
        self.assertLess(abs(s[0] - s[-1]), max(abs(s[i + 1] - s[i]) for i in range(len(s) - 1)) / 10)

    def test_no_bar_of_the_tune_is_a_near_copy_of_another(self):
        # a bar's melody as the notes it starts (eighth, pitch); two bars are near copies when
        # they differ in one note or less (one changed note is two in the symmetric difference)
        def onsets(bar):
            at, out = 0, set()
            for n, length in bar:
                if n is not None:
                    out.add((at, n))
                at += length
            self.assertEqual(at, 8)
            return out
        bars = [(k, b, onsets(bar)) for k, (_, _, tune) in enumerate(sounds.SCORE) for b, bar in enumerate(tune)]
        self.assertEqual(len(bars), 48)
        for i, (k, b, x) in enumerate(bars):
            for k2, b2, y in bars[i + 1:]:
                self.assertGreater(len(x ^ y), 2, "bar %d of section %d, bar %d of section %d" % (b + 1, k + 1, b2 + 1, k2 + 1))

    def test_master_reaches_the_loudness_without_crossing_the_ceiling(self):
        rnd = random.Random(3)
        cases = (("spiky", [rnd.uniform(-1, 1) * (4.0 if i % 700 < 3 else 0.2) for i in range(22050)]),
                 ("quiet tone", [0.01 * math.sin(i / 7) for i in range(22050)]),
                 ("loud square", [0.9 if (i // 50) % 2 else -0.9 for i in range(22050)]))
        for label, x in cases:
            y = sounds.master(x, 22050, -16.0, -2.0)
            self.assertAlmostEqual(sounds.db(sounds.rms(y)), -16.0, delta=0.05, msg=label)
            self.assertLessEqual(max(abs(v) for v in y), 10 ** (-2.0 / 20) + 1e-9, label)


if __name__ == "__main__":
    unittest.main()
