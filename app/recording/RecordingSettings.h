#pragma once
// What the recorder does when it starts, as the "Record & Stream" window
// shows it: a movie file with its format, codec and quality, a stream to a
// server, or both at once. Bit rates are kept as the user typed them and
// checked when the recording starts.

#include <string>

#include <SupportDefs.h>

#include "RecordingPart.h"

struct RecordingSettings {
    bool toFile = true;
    std::string path; // "~/" stands for the home folder
    std::string format = "matroska"; // the media kit's short names
    std::string codec = "libx264";
    int32 quality = 60;       // 0 (smallest) to 100 (best), where no bit rate is given
    std::string fileBitRate;  // kbit/s; empty: by quality
    bool toStream = false;
    std::string url; // rtmp://, rtmps://, srt:// (as the caller) or udp://
    std::string streamBitRate = "6000";
    // The one file that may be replaced, because the user said so (the
    // save panel asked). Any other file already there is kept, and the
    // recording takes the next free name beside it.
    std::string replaceable;

    static constexpr int32 kMinKbps = 16;
    static constexpr int32 kMaxKbps = 1000000;

    // A file in the home folder, H.264 in Matroska.
    static RecordingSettings Defaults();

    // "" when a recording can start with these; otherwise what is wrong,
    // in words for the window.
    std::string Check() const;

    // The movies to write, once Check found nothing wrong. A part's size
    // is the show's and is filled in when its first frame is seen.
    PartSpec FileSpec() const;
    PartSpec StreamSpec() const;

    // The path with "~/" spelled out.
    std::string ExpandedPath() const;
    // The file format a stream's URL travels in ("flv", "mpegts"), or "".
    static std::string StreamFormat(const std::string& url);
};
