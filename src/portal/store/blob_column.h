// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes in a column of the engine's binary type (SQLite's BLOB, PostgreSQL's BYTEA), passed
// through SOCI's text exchange: SQLite takes the bytes as they are and casts them, and
// PostgreSQL's text protocol carries them as hex, which no byte of a video can upset.
#pragma once

#include <string>
#include <string_view>

#include "portal/store/database.h"

namespace tankrusch::portal {

// The column type.
std::string blobType(Engine engine);
// The SQL that turns the text parameter `:name` into the column's bytes.
std::string blobParameter(Engine engine, const std::string& name);
// The text to bind to that parameter for `bytes`.
std::string blobArgument(Engine engine, std::string_view bytes);
// The SQL of `count` bytes of `column` from byte `from` (both parameters, counting from 1),
// as text; blobResult turns the text fetched back into the bytes.
std::string blobPiece(Engine engine, const std::string& column, const std::string& from,
                      const std::string& count);
// Throws std::runtime_error when the text is not what blobPiece gives.
std::string blobResult(Engine engine, std::string text);

}  // namespace tankrusch::portal
