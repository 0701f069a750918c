// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/content_coding.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace tankrusch::portal::web {

namespace {

// Compresses a whole answer to gzip in memory, and decides from a request's Accept-Encoding
// whether the client takes it. acceptsGzip splits the header at its commas and compares the names
// with sameWord, without regard to case; zeroWeight then reads the parameters after the name.
// gzipped does not look at the request, so asking acceptsGzip first is up to the caller.
bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// "q=0", "q=0.0", "q=0.000": a coding the client refuses.
bool zeroWeight(std::string_view parameters) {
    // The first q parameter decides, and others before it are passed over. "q=0.5" holds a 5,
    // which is not in "0.", and so is no refusal; neither is an empty "q=" or a missing q.
    while (!parameters.empty()) {
        std::size_t semicolon = parameters.find(';');
        std::string_view one = trimmedField(parameters.substr(0, semicolon));
        parameters = semicolon == std::string_view::npos ? std::string_view()
                                                         : parameters.substr(semicolon + 1);
        if (one.size() < 2 || (one[0] != 'q' && one[0] != 'Q') || one[1] != '=') continue;
        std::string_view value = trimmedField(one.substr(2));
        return !value.empty() && value.find_first_not_of("0.") == std::string_view::npos;
    }
    return false;
}

}  // namespace

std::optional<std::string> gzipped(std::string_view bytes) {
    z_stream stream{};
    // 15 bits of window and 16 for the gzip wrapper; level 6, zlib's own default.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // Room for the worst case, so that a single deflate with Z_FINISH can end the stream; out is
    // cut to total_out afterwards.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // Frees zlib's state, so it comes before both returns.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

bool acceptsGzip(const HttpRequest& request) {
    std::string header = request.header("Accept-Encoding");
    // A view into header, which must live as long as the loop.
    std::string_view rest = header;
    bool accepted = false;
    while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        std::size_t semicolon = item.find(';');
        std::string_view coding = trimmedField(item.substr(0, semicolon));
        std::string_view parameters =
            semicolon == std::string_view::npos ? std::string_view() : item.substr(semicolon + 1);
        if (sameWord(coding, "gzip") || sameWord(coding, "x-gzip")) {
            return !zeroWeight(parameters);  // its own name decides over "*"
        }
        // "*" only sets a default and the loop goes on, since gzip may still be named: "*;q=0,
        // gzip" is accepted, "gzip;q=0, *" is not.
        if (coding == "*") accepted = !zeroWeight(parameters);
    }
    return accepted;
}

}  // namespace tankrusch::portal::web
