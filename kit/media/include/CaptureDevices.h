#pragma once
// What this machine can capture: Video4Linux2 devices and the X screen,
// with the picture sizes and rates each offers.

#include <vector>

#include "String.h"
#include "SupportDefs.h"

struct capture_mode {
    uint32 width;
    uint32 height;
    // Microseconds between frames; 0 where the device lets the program choose.
    bigtime_t framePeriod;

    bool operator==(const capture_mode&) const = default;
};

struct capture_device_info {
    BString path; // "/dev/video0", or the X display's name (":0")
    BString name; // the card's own name, or "X screen :0"
    // Largest picture first; for one size the fastest rate first.
    std::vector<capture_mode> modes;
};

// The video capture devices among the entries named video* in directory
// (normally "/dev"), ordered by path. Entries that are not capture devices,
// or that cannot be opened, are left out.
status_t get_video_devices(const char* directory, std::vector<capture_device_info>* devices);

// One device: B_OK; B_ENTRY_NOT_FOUND; B_PERMISSION_DENIED; B_BUSY; or
// B_MEDIA_NO_HANDLER for a file that is not a video capture device.
status_t get_video_device(const char* path, capture_device_info* info);

// The X screen of display (null or empty: the DISPLAY setting), with its
// size as the one mode: B_OK, or B_MEDIA_NO_HANDLER when there is no X
// server to capture.
status_t get_x_screen(const char* display, capture_device_info* info);
