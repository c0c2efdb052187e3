"""Every file name that the game forms, grouped by screen.

A name is either a literal or a printf-style format with the numbers it takes.  `game_names()`
expands them all; the generator checks that it makes exactly these files (plus the particle
textures named inside the particle files and the font's license), so the pack holds no more and no
fewer than the game can ask for.
"""

ITEMS = range(1, 11)  # items 1..10 of every dress-up category
FLAVOURS = range(1, 5)
FRUITS = range(1, 13)

FORMATS = [
    # loading screen, main menu, level selection, exit pop-up
    ("Level_View_%d.png", range(1, 6)),
    # dress-up level
    ("Dress_button_%d.png", range(1, 6)),
    ("Girl_dressup_view_Dress_Panel_ (%d).png", ITEMS),
    ("Girl_dressup_view_Dress_Use_ (%d).png", ITEMS),
    ("Girl_dressup_view_Gloves_Panel_ (%d).png", ITEMS),
    ("Girl_dressup_view_Gloves_Use_ (%d).png", ITEMS),
    ("Girl_dressup_view_Hair_Panel_ (%d).png", ITEMS),
    ("Girl_dressup_view_Hair_Use_ (%d).png", ITEMS),
    ("Girl_dressup_view_Helmet_Panel_ (%d).png", ITEMS),
    ("Girl_dressup_view_Helmet_Use_ (%d).png", ITEMS),
    ("Girl_dressup_view_Locket_Panel_ (%d).png", ITEMS),
    ("Girl_dressup_view_Locket_Use_ (%d).png", ITEMS),
    # makeup level
    ("Makeup_btn%d.png", range(1, 4)),
    ("Eye_ball_Panel_ (%d).png", ITEMS),
    ("Eye_ball_Use_ (%d).png", ITEMS),
    ("Eye_Lesh_Panel_ (%d).png", ITEMS),
    ("Eye_Lesh_Use_ (%d).png", ITEMS),
    ("Lips_Panel_ (%d).png", ITEMS),
    ("Lips_Use_ (%d).png", ITEMS),
    ("Move_Use_Objects_eye_Lesh_ (%d).png", ITEMS),
    ("Move_Use_Objects_Lipstick_ (%d).png", ITEMS),
    # skate dress-up level
    ("Skatting_Dressup_btn_%d.png", range(1, 5)),
    ("Sketing_Dressup_Panel_Color_Shoes_ (%d).png", ITEMS),
    ("Sketing_Dressup_Panel_Less_ (%d).png", ITEMS),
    ("Sketing_Dressup_Panel_Sticker_ (%d).png", ITEMS),
    ("Sketing_Dressup_Panel_Wheel_ (%d).png", ITEMS),
    ("Sketing_Dressup_Use_Color_Shoes_ (%d).png", ITEMS),
    ("Sketing_Dressup_Use_Less_ (%d).png", ITEMS),
    ("Sketing_Dressup_Use_Sticker_ (%d).png", ITEMS),
    ("Sketing_Dressup_Use_Wheel_Back_ (%d).png", ITEMS),
    ("Sketing_Dressup_Use_Wheel_Front_ (%d).png", ITEMS),
    # juice-making level
    ("Flevour_Selection_Pop_ (%d).png", FLAVOURS),
    ("Fruit_Floevours_%d.png", FLAVOURS),
    ("Fruit_Floevours_%d_Animation_1.png", FLAVOURS),
    ("Fruit_Floevours_%d_Animation_2.png", FLAVOURS),
    ("Fruit_Selection_Pop_hint_Hint_1 (%d).png", FLAVOURS),
    ("Animation_Flovour_%d_ (1).png", FLAVOURS),
    ("Animation_Flovour_%d_ (2).png", FLAVOURS),
    ("Bottle_Flovour_%d.png", FLAVOURS),
    ("Fruit_Selection_Pop_Fruit_ (%d).png", FRUITS),
    ("Juicer_Fruit_Use_ (%d).png", FRUITS),
    # skating run
    ("Sketing_Play Area_Backgrounds_ (%d).png", range(1, 8)),
    ("Object_Street_ (%d).png", range(1, 5)),
    ("Girl_Play_Area_Jump_ (%d).png", range(1, 3)),
]

LITERALS = [
    # start-up
    "bg_music.mp3",
    # loading screen
    "Portrait_BG.png", "progress-back.png", "progress-up.png", "Portrait_Tittle.png",
    "More_Games_Button.png", "play_button.png",
    # main menu
    "Main_Bg.png", "Animation.png", "play.png", "Main_Charecter.png", "Sketing_Animation.png",
    "Title.png", "More_Button_skate.png", "button_press.mp3",
    # level selection
    "Level_Bg.png", "home.png", "particle.mp3", "FW_Blue.plist",
    # exit pop-up
    "trans-bg.png", "YES.png", "NO.png", "MORE.png",
    # dress-up level
    "Dress_button_Bg.png", "Girl_Ch.png", "Eye_Blink.png", "Shoes.png", "Dress_button_Panel.png",
    "Dress_button_SidePanel.png", "Dress_button_Down.png", "Dress_button_Up.png", "Level_Sc.png",
    "video-ad-btn.png", "puzzleExplosion.plist", "doneParticles.plist",
    "whoosh.mp3", "item_back_to_place.mp3", "item_selection_1.mp3", "item_selection_3.mp3",
    "item1.mp3", "Nice.mp3", "perfect.mp3", "awesome.mp3",
    # makeup level
    "makeup_Backgrounds.png", "makeup_Girl_charecter.png", "makeup_Hair.png", "makeup_Panel.png",
    # skate dress-up level
    "Skatting_Dressip_Bg.png", "Skatting_Dressup_Panel_use.png", "Skatting_Dressup_Side panel.png",
    "Skatting_Dressup_Side_down.png", "Skatting_Dressup_Side_Up.png",
    # juice-making level
    "Juice_bg_1.png", "Juice_bg_2.png", "Juice_Char_Girl_Ch.png", "Juice_Char_Hand_Ch.png",
    "Juice_Char_Lips_1.png", "Cover_Hint.png", "Juicer_Part_1.png", "Juicer_Part_2.png",
    "Juicer_Part_3.png", "Cover.png", "Off_Button.png", "On_Button.png", "Flavour_Bg.png",
    "Juice_Panel.png", "Fruit_Selection_Pop_Panel.png", "Back_Part.png", "Bottle_Front_Part.png",
    "Bottle_Cover.png", "Bottle_Straw_Panel.png", "Bottle_Straw_Use.png",
    "BURGER_MAKING_VIEW_POINTER_HAND.png", "clean.plist", "FW_Green.plist", "FW_Pink.plist",
    "FW_Yellow.plist", "item_pick_up.mp3", "sfx_heart.mp3", "Mixture.mp3", "pour.mp3",
    "ToolsComingGoing.mp3", "Star_win_01.mp3", "kids_arrive.mp3",
    # skating run
    "Skatiing_Girl.png", "Icon-29.png", "Skatiing_Eye_Blink.png", "Girl_Play_Area_Space_ (1).png",
    "Point_Count.png", "Black_Bg.png", "Panel_Use.png", "Reset.png", "Game_Over.png", "You_Win.png",
    "Coin.png", "trailCoins.plist", "arial.ttf", "jump_test3.mp3", "coins_2.mp3", "Wrong_match.mp3",
]

# Files that the game does not name itself: the textures named inside the particle files, and
# the license of the label font (shipped once, as "arial.ttf").
SUPPORT = [
    "particle_coin.png", "particle_puff.png", "particle_spark.png", "particle_star.png",
    "fonts/LICENSE-LiberationSans.txt",
]


def game_names():
    names = set(LITERALS)
    for fmt, numbers in FORMATS:
        for n in numbers:
            names.add(fmt % n)
    return names


def all_names():
    return game_names() | set(SUPPORT)
