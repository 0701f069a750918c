// Process-wide values of the application shell that travel with the best score and choose
// the information text. All start zeroed; the main loop and the menu commands write them.
#pragma once

#include <cstdint>

namespace tankrusch {

// The highest best score for which the register question has been raised.
extern std::int32_t offeredScore;
// Clock minus the controller's startTime when the best score was last raised or offered.
extern std::int32_t bestScoreTime;
// The tamper flag as it stood at that moment.
extern bool bestScoreTampered;
// Which text the information dialog shows: 0 game rules, 1 competition rules, 2 the portal.
extern std::int32_t infoTextIndex;

}  // namespace tankrusch
