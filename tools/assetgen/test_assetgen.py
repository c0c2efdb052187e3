#!/usr/bin/python3
"""Tests of the asset generator: the check's comparison, the catalogue, the sizes that play relies on.

Run: /usr/bin/python3 -m unittest discover -s tools/assetgen -p 'test_*.py'
"""
import math
import os
import plistlib
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import assetgen  # noqa: E402
import names  # noqa: E402
import particles  # noqa: E402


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


if __name__ == "__main__":
    unittest.main()
