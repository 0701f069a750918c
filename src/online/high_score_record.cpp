/*
 * Defines the global highScoreRecord, which lives for the whole run.
 */
#include "online/high_score_record.h"

namespace tankrusch {

HighScoreRecord highScoreRecord;

}  // namespace tankrusch
