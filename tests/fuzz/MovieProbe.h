#pragma once
// Plays a movie file through the media kit the way the program treats a file
// a user drops on it: open, walk the tracks, negotiate B_RGB32, read a few
// frames, seek to the middle, step back, seek to the start, release. Every
// call must come back with a status the headers allow; what breaks a promise
// is written down. Frames are read into buffers of exactly the picture's size
// that end at an inaccessible page, as a frame bitmap is, so a write past
// them faults. The movie fuzz target and the hostile-input test share it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz
{

// Pictures beyond this are not read, so a hostile header cannot make the
// probe itself map gigabytes of frame buffer.
constexpr int64_t kMaxProbePixels = 4096LL * 4096LL;
// Streams beyond this are not walked; a file may declare thousands.
constexpr int kMaxProbeTracks = 8;

struct ProbeResult {
    int32_t openStatus = 0;
    int32_t tracks = 0;
    int32_t framesRead = 0;
    int64_t durationUs = 0; // of the first video track

    std::vector<std::string> broken;
};

ProbeResult ProbeMovieFile(const std::string& path);

// Writes the bytes to a file in directory, probes it and removes it.
ProbeResult ProbeMovieBytes(const std::string& directory, const uint8_t* data, size_t size);

} // namespace fuzz
