/*
 * Keeps one shared rule set; references from rules() see every tryRules().
 */
#include "skating/Skating_Rules.h"

namespace skating {

namespace {
Rules g_rules;
}  // namespace

const Rules& rules() { return g_rules; }
void tryRules(const Rules& r) { g_rules = r; }

}  // namespace skating
