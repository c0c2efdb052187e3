/*
 * Gives each unlock flag its one definition and locked starting value; the initialisers are
 * constants, so the flags are set before any dynamic initialisation runs.
 */
#include "kit/Unlock_Flags.h"

int Dress_GetFree_Var = dressup::kLocked;
int Gloves_GetFree_Var = dressup::kLocked;
int Hair_GetFree_Var = dressup::kLocked;
int Helmet_GetFree_Var = dressup::kLocked;
int Necklace_GetFree_Var = dressup::kLocked;

int Eyeball_GetFree_Var = dressup::kLocked;
int Eyelash_GetFree_Var = dressup::kLocked;
int Lipstick_GetFree_Var = dressup::kLocked;

int Skatiing_GetFree_Var = dressup::kLocked;
int Lace_GetFree_Var = dressup::kLocked;
int Sticker_GetFree_Var = dressup::kLocked;
int Wheel_GetFree_Var = dressup::kLocked;
