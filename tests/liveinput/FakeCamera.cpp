// A camera for machines without one: the Video4Linux2 questions asked of
// /dev/null are answered as a camera that another program is capturing
// from would, and those asked of /dev/zero as a camera's metadata node would. This file's ioctl
// stands in for the C library's for the whole test program; other calls go on to the real one.

#include <dlfcn.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace
{

std::string PathOf(int fd)
{
    char target[256] = {0};
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
    return length > 0 ? std::string(target, (size_t)length) : std::string();
}

struct FakeSize {
    uint32_t pixelFormat, width, height;
    bool stepwiseRates;
    uint32_t rates[2]; // frames a second, discrete; or the fastest of a range
};

const FakeSize kSizes[] = {
    {V4L2_PIX_FMT_YUYV, 640, 480, false, {30, 15}},
    {V4L2_PIX_FMT_YUYV, 320, 240, false, {30, 0}},
    {V4L2_PIX_FMT_MJPEG, 1280, 720, false, {30, 0}},
    {V4L2_PIX_FMT_MJPEG, 640, 480, true, {60, 0}},
};
const uint32_t kFormats[] = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG};

int Answer(bool camera, unsigned long request, void* argument)
{
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto* capability = static_cast<v4l2_capability*>(argument);
        std::memset(capability, 0, sizeof(*capability));
        std::strcpy(reinterpret_cast<char*>(capability->card),
                    camera ? "Stage Camera" : "Stage Camera Metadata");
        capability->device_caps =
            camera ? V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING : V4L2_CAP_META_CAPTURE;
        capability->capabilities = capability->device_caps | V4L2_CAP_DEVICE_CAPS;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto* format = static_cast<v4l2_fmtdesc*>(argument);
        if (!camera || format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || format->index >= 2)
            break;
        format->pixelformat = kFormats[format->index];
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto* size = static_cast<v4l2_frmsizeenum*>(argument);
        uint32_t seen = 0;
        for (const FakeSize& s : kSizes)
            if (s.pixelFormat == size->pixel_format && seen++ == size->index) {
                size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
                size->discrete.width = s.width;
                size->discrete.height = s.height;
                return 0;
            }
        break;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto* interval = static_cast<v4l2_frmivalenum*>(argument);
        for (const FakeSize& s : kSizes) {
            if (s.pixelFormat != interval->pixel_format || s.width != interval->width ||
                s.height != interval->height)
                continue;
            if (s.stepwiseRates && interval->index == 0) {
                interval->type = V4L2_FRMIVAL_TYPE_CONTINUOUS;
                interval->stepwise.min = {1, s.rates[0]};
                interval->stepwise.max = {1, 1};
                interval->stepwise.step = {1, 1};
                return 0;
            }
            if (!s.stepwiseRates && interval->index < 2 && s.rates[interval->index] != 0) {
                interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
                interval->discrete = {1, s.rates[interval->index]};
                return 0;
            }
        }
        break;
    }
    default:
        // Everything a capture needs beyond the questions: another program has the camera.
        if (camera) {
            errno = EBUSY;
            return -1;
        }
        break;
    }
    errno = EINVAL;
    return -1;
}

} // namespace

extern "C" int ioctl(int fd, unsigned long request, ...)
{
    va_list list;
    va_start(list, request);
    void* argument = va_arg(list, void*);
    va_end(list);
    if (_IOC_TYPE(request) == 'V') {
        std::string path = PathOf(fd);
        if (path == "/dev/null" || path == "/dev/zero")
            return Answer(path == "/dev/null", request, argument);
    }
    using ioctl_function = int (*)(int, unsigned long, ...);
    static ioctl_function real = reinterpret_cast<ioctl_function>(dlsym(RTLD_NEXT, "ioctl"));
    return real(fd, request, argument);
}
