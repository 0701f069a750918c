/*
 * Defines the shell's process-wide values, all zero or false at start.
 */
#include "app/shell_state.h"

namespace tankrusch {

std::int32_t offeredScore = 0;
std::int32_t bestScoreTime = 0;
bool bestScoreTampered = false;
std::int32_t infoTextIndex = 0;

}  // namespace tankrusch
