// SPDX-License-Identifier: GPL-3.0-or-later
// The digest of an accepted submission's body, by which its record finds it. The body holds
// the scrambled password, so the digest is keyed with a secret of the portal's: a copy of
// the scores alone cannot be searched for passwords at the speed of a plain hash.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "portal/store/database.h"

namespace tankrusch::portal {

class SubmissionDigest {
  public:
    explicit SubmissionDigest(Database& database) : database(database) {}

    // 64 hexadecimal digits; the key is read (or made) on the first call.
    std::string of(std::string_view body);

  private:
    Database& database;
    std::mutex reading;
    std::string key;
};

}  // namespace tankrusch::portal
