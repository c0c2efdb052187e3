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

from PIL import ImageChops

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

    def test_music_is_long_whole_bars_and_silent_at_its_seam(self):
        s, rate = decoded("bg_music.mp3")
        bar = 4 * 60 * rate // sounds.BPM
        self.assertGreaterEqual(len(s) / rate, 45.0)
        self.assertEqual(len(s) % bar, 0)
        tail, head = s[-rate // 100:], s[:rate // 1000]
        self.assertLess(max(abs(v) for v in tail), 1e-3)  # the last 10 ms have died away
        self.assertLess(max(abs(v) for v in head), 0.1)  # and the first 1 ms is still rising from silence
        self.assertLess(abs(s[0] - s[-1]), max(abs(s[i + 1] - s[i]) for i in range(len(s) - 1)) / 10)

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
