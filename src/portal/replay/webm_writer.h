// SPDX-License-Identifier: GPL-3.0-or-later
// A WebM file of RGB frames at a fixed rate, through FFmpeg's libraries: VP9 when the
// encoder is there, else VP8.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tankrusch::portal {

class WebmWriter {
  public:
    // Creates the file; throws std::runtime_error with the reason when it cannot.
    WebmWriter(const std::string& path, int width, int height, int framesPerSecond);
    ~WebmWriter();

    WebmWriter(const WebmWriter&) = delete;
    WebmWriter& operator=(const WebmWriter&) = delete;

    // One frame of width x height pixels, three bytes each (red, green, blue).
    void addFrame(std::span<const std::uint8_t> rgb);
    // Writes what the encoder still holds and closes the file.
    void finish();

    const char* codecName() const;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts;
};

}  // namespace tankrusch::portal
