/*
 * Defines the global highScoreRecord, which starts with the struct's default values.
 */
#include "protocol/high_score_record.h"

namespace tankrusch {

HighScoreRecord highScoreRecord;

}  // namespace tankrusch
