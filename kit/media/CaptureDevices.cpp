/*
 * Describes what can be captured: V4L2 device nodes with the sizes and rates they offer, and an X
 * display as seen by FFmpeg's x11grab. A directory scan gathers candidate paths and puts each
 * through the single-device query, which walks the driver's nested lists (formats, then sizes,
 * then frame intervals) into one flat list of modes. That list is then sorted and stripped of
 * repeats. Each query closes the device or grabber it opened before returning, so the answers are
 * a snapshot.
 */
#include "CaptureDevices.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/videodev2.h>

#include "private/LiveConnection.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace
{

// Repeats the call while a signal interrupts it. Any other failure comes back as -1 with errno
// intact, which the enumeration loops take as the end of a list.
int xioctl(int fd, unsigned long request, void* argument)
{
    int result;
    do
        result = ioctl(fd, request, argument);
    while (result == -1 && errno == EINTR);
    return result;
}

// V4L2 gives the seconds per frame as a fraction: 1/30 becomes 33333 microseconds, 1001/30000
// becomes 33366. The cast comes first so that the product is formed in 64 bits. A zero denominator
// gives 0, the value AddRates also uses for an unknown rate.
bigtime_t PeriodOf(const v4l2_fract& interval)
{
    if (interval.denominator == 0)
        return 0;
    return (bigtime_t)interval.numerator * 1000000 / interval.denominator;
}

// The rates one size offers: each listed one, or the fastest of a range.
void AddRates(int fd, uint32 pixelFormat, uint32 width, uint32 height,
              std::vector<capture_mode>* modes)
{
    v4l2_frmivalenum interval;
    std::memset(&interval, 0, sizeof(interval));
    interval.pixel_format = pixelFormat;
    interval.width = width;
    interval.height = height;
    bool any = false;
    for (interval.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0;
         interval.index++) {
        any = true;
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            modes->push_back({width, height, PeriodOf(interval.discrete)});
        } else {
            modes->push_back({width, height, PeriodOf(interval.stepwise.min)});
            // A range is described whole by one entry, so there is no next index to ask for.
            break;
        }
    }
    // A size without listed intervals is still kept, with period 0 for a rate that is not known.
    if (!any)
        modes->push_back({width, height, 0});
}

void AddSizes(int fd, uint32 pixelFormat, std::vector<capture_mode>* modes)
{
    v4l2_frmsizeenum size;
    std::memset(&size, 0, sizeof(size));
    size.pixel_format = pixelFormat;
    for (size.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; size.index++) {
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            AddRates(fd, pixelFormat, size.discrete.width, size.discrete.height, modes);
        } else {
            // A range: its two ends are what a performer picks between.
            AddRates(fd, pixelFormat, size.stepwise.max_width, size.stepwise.max_height, modes);
            AddRates(fd, pixelFormat, size.stepwise.min_width, size.stepwise.min_height, modes);
            break;
        }
    }
}

// Callers must pass errno straight after the call that failed, before another library call can
// change it. Codes not listed become B_MEDIA_NO_HANDLER.
status_t StatusOfErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return B_ENTRY_NOT_FOUND;
    case EACCES:
    case EPERM:
        return B_PERMISSION_DENIED;
    case EBUSY:
        return B_BUSY;
    default:
        return B_MEDIA_NO_HANDLER;
    }
}

} // namespace

// Fills info only once every check has passed, so a failure leaves it as it was. The file type is
// checked before opening, so a path naming a regular file or a pipe is never opened.
status_t get_video_device(const char* path, capture_device_info* info)
{
    if (path == nullptr || info == nullptr)
        return B_BAD_VALUE;
    struct stat entry;
    if (stat(path, &entry) != 0)
        return StatusOfErrno(errno);
    if (!S_ISCHR(entry.st_mode))
        return B_MEDIA_NO_HANDLER;
    // Non-blocking, so that a device another program is streaming from
    // still answers its questions at once.
    int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return StatusOfErrno(errno);

    v4l2_capability capability;
    std::memset(&capability, 0, sizeof(capability));
    if (xioctl(fd, VIDIOC_QUERYCAP, &capability) != 0) {
        close(fd);
        return B_MEDIA_NO_HANDLER;
    }
    // Where the driver reports them, device_caps describes this node alone, while capabilities
    // covers the whole device, including its other nodes.
    uint32 caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps
                                                                   : capability.capabilities;
    // Cameras also offer metadata nodes, which carry no pictures.
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) {
        close(fd);
        return B_MEDIA_NO_HANDLER;
    }

    std::vector<capture_mode> modes;
    v4l2_fmtdesc format;
    std::memset(&format, 0, sizeof(format));
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (format.index = 0; xioctl(fd, VIDIOC_ENUM_FMT, &format) == 0; format.index++)
        AddSizes(fd, format.pixelformat, &modes);
    close(fd);

    // Largest area first, then the wider picture, then the shorter period: 1920x1080 at 33333
    // comes before 1280x720 at 16666. A period of 0 sorts ahead of the known rates of its size.
    std::sort(modes.begin(), modes.end(), [](const capture_mode& a, const capture_mode& b) {
        uint64 areaA = (uint64)a.width * a.height, areaB = (uint64)b.width * b.height;
        if (areaA != areaB)
            return areaA > areaB;
        if (a.width != b.width)
            return a.width > b.width;
        return a.framePeriod < b.framePeriod;
    });
    // A size and rate offered in several pixel formats was added once for each. std::unique drops
    // only neighbouring repeats, so it relies on the sort above.
    modes.erase(std::unique(modes.begin(), modes.end()), modes.end());

    info->path = path;
    // card is a fixed-size array, so the length is bounded by it in case no terminator is found.
    info->name.SetTo(
        reinterpret_cast<const char*>(capability.card),
        (int32)strnlen(reinterpret_cast<const char*>(capability.card), sizeof(capability.card)));
    info->modes = std::move(modes);
    return B_OK;
}

// A node that cannot be opened or does not capture video is skipped, so B_OK may come with an
// empty list. The list is cleared before the directory is opened and stays empty if that fails.
status_t get_video_devices(const char* directory, std::vector<capture_device_info>* devices)
{
    if (directory == nullptr || devices == nullptr)
        return B_BAD_VALUE;
    devices->clear();
    DIR* folder = opendir(directory);
    if (folder == nullptr)
        return StatusOfErrno(errno);
    std::vector<std::string> paths;
    while (dirent* entry = readdir(folder)) {
        if (std::strncmp(entry->d_name, "video", 5) == 0)
            paths.push_back(std::string(directory) + "/" + entry->d_name);
    }
    closedir(folder);
    // video10 after video9.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        // The paths share one directory prefix, so a shorter path has a shorter number; only equal
        // lengths are compared as text.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string& path : paths) {
        capture_device_info info;
        if (get_video_device(path.c_str(), &info) == B_OK)
            devices->push_back(std::move(info));
    }
    return B_OK;
}

// A null or empty display falls back to the DISPLAY variable. The size is learnt by really opening
// the grabber, so success also means that the screen could be reached.
status_t get_x_screen(const char* display, capture_device_info* info)
{
    if (info == nullptr)
        return B_BAD_VALUE;
    std::string name = display != nullptr ? display : "";
    if (name.empty()) {
        const char* variable = std::getenv("DISPLAY");
        name = variable != nullptr ? variable : "";
    }
    if (name.empty())
        return B_MEDIA_NO_HANDLER;
    kit_private::RegisterCaptureDevices();
    const AVInputFormat* grabber = av_find_input_format("x11grab");
    if (grabber == nullptr)
        return B_MEDIA_NO_HANDLER;
    AVFormatContext* context = nullptr;
    int error = avformat_open_input(&context, name.c_str(), grabber, nullptr);
    // After a failed open FFmpeg has freed the context and set it to null, so the error must be
    // tested before nb_streams is read. Closing a null context does nothing.
    if (error < 0 || context->nb_streams == 0) {
        avformat_close_input(&context);
        return B_MEDIA_NO_HANDLER;
    }
    const AVCodecParameters* picture = context->streams[0]->codecpar;
    info->path = name.c_str();
    info->name.SetToFormat("X screen %s", name.c_str());
    info->modes = {{(uint32)picture->width, (uint32)picture->height, 0}};
    avformat_close_input(&context);
    return B_OK;
}
