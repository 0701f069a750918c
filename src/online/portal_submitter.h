// The real submitter: libcurl loaded at the first submission, the machine's own client facts.
#pragma once

#include <memory>
#include <string>

#include "online/submitter.h"

namespace tankrusch {

// Talks to the portal of the build settings (scheme, host, port).
std::unique_ptr<Submitter> makePortalSubmitter();

}  // namespace tankrusch
