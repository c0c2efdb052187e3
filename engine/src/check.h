// check.h - ENG_ASSERT, the engine's checks of its own bookkeeping (internal).
//
// On in the debug and sanitizer builds (ENG_CHECKS=1, see PLAYDAY_ENGINE_CHECKS),
// compiled out of the optimised one. A failed check is an engine fault, never
// the game's or a player's: it says which and stops the process there, before
// the broken record is used.
#pragma once

#ifndef ENG_CHECKS
#define ENG_CHECKS 0
#endif

namespace eng::detail {
[[noreturn]] void checkFailed(const char* what, const char* file, int line);
}  // namespace eng::detail

#if ENG_CHECKS
#define ENG_ASSERT(cond) ((cond) ? static_cast<void>(0) : ::eng::detail::checkFailed(#cond, __FILE__, __LINE__))
#else
#define ENG_ASSERT(cond) static_cast<void>(sizeof(!(cond)))
#endif
