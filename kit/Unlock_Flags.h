// Unlock_Flags.h - the twelve process-wide unlock flags of the dress-up levels.
//
// 1 while a category is locked, 2 once its reward video has been asked for;
// a flag never turns back, so an unlock lasts as long as the process. They
// are the game's only process-wide state and live in memory only.
#pragma once

// Level 2, the girl dress-up.
extern int Dress_GetFree_Var;
extern int Gloves_GetFree_Var;
extern int Hair_GetFree_Var;
extern int Helmet_GetFree_Var;
extern int Necklace_GetFree_Var;

// Level 1, the makeup.
extern int Eyeball_GetFree_Var;
extern int Eyelash_GetFree_Var;
extern int Lipstick_GetFree_Var;

// Level 4, the skate dress-up.
extern int Skatiing_GetFree_Var;
extern int Lace_GetFree_Var;
extern int Sticker_GetFree_Var;
extern int Wheel_GetFree_Var;

namespace dressup {
constexpr int kLocked = 1;
constexpr int kUnlocked = 2;
}  // namespace dressup
