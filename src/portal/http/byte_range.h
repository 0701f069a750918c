// SPDX-License-Identifier: GPL-3.0-or-later
// The part of a stored file a `Range` field asks for: what a browser's video player asks to
// seek in a video, or to fetch the rest of it after a break. One range of bytes is served;
// anything else is answered with the whole file, as a server may, except a range that begins
// past the end (416).
#pragma once

#include <cstddef>
#include <string_view>

namespace tankrusch::portal {

struct ByteRange {
    enum class Answer { whole, part, unsatisfiable };
    Answer answer = Answer::whole;
    std::size_t first = 0;  // part: the first and last byte, both included
    std::size_t last = 0;
};

// `field`: the request's Range field ("" when it has none); `size`: the file's length.
ByteRange byteRange(std::string_view field, std::size_t size);

}  // namespace tankrusch::portal
