/*
 * Opens a movie file and indexes its video streams by reading packets from start to end, without
 * decoding any. Open takes the finished table from a small process-wide list when the same file
 * was scanned before; otherwise OpenDemuxer, Scan and CloseDemuxer run in turn and the result is
 * remembered. Scan collects timestamps and key packets in file order, and FinishIndex sorts them,
 * so that a frame's number is its place in display order. The lookups by time, timestamp and key
 * frame are binary searches that rely on that sorting, so they are valid only after FinishIndex.
 */
#include "private/MovieSource.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace kit_private {

namespace {

constexpr int kIOBufferSize = 64 * 1024;

// Each demuxer has its own position and reads with pread, which leaves the descriptor's offset
// alone, so several demuxers can share one descriptor.
struct FileReader {
    int fd;
    int64_t position;
};

// A short read is passed on as it is; only a read of nothing means the end. A read interrupted by
// a signal is tried again, since an error here would look like a damaged file.
int ReadPacket(void* opaque, uint8_t* buffer, int size)
{
    FileReader* reader = static_cast<FileReader*>(opaque);
    for (;;) {
        ssize_t got = pread(reader->fd, buffer, size, reader->position);
        if (got > 0) {
            reader->position += got;
            return (int)got;
        }
        if (got == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

// A size query answers without moving. The position changes only once the target is known to be
// valid; it may lie past the end, where the next read reports the end of the file.
int64_t Seek(void* opaque, int64_t offset, int whence)
{
    FileReader* reader = static_cast<FileReader*>(opaque);
    struct stat info;
    // The force flag is a bit on top of the mode and would make every comparison below fail.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return fstat(reader->fd, &info) == 0 ? (int64_t)info.st_size : AVERROR(errno);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = reader->position;
    else if (whence == SEEK_END) {
        if (fstat(reader->fd, &info) != 0)
            return AVERROR(errno);
        base = info.st_size;
    } else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    if (base + offset < 0)
        return AVERROR(EINVAL);
    reader->position = base + offset;
    return reader->position;
}

// May still return AV_NOPTS_VALUE when the packet has neither time; Scan then makes one up.
int64_t PacketTimestamp(const AVPacket* packet)
{
    return packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
}

// Damaged files put timestamps anywhere in 64 bits: differences and
// products of them are taken in 128 bits, and times are kept within this.
constexpr int64 kLongestTimeUs = INT64_MAX / 1024;
// Rates above this are no movie's; a single frame at such a rate is a picture.
constexpr int64 kFastestRate = 1000;
constexpr bigtime_t kStillFrameUs = 40000;

// The lower bound is -limit, so even with INT64_MAX the result is never INT64_MIN, which is
// AV_NOPTS_VALUE.
int64 Clamped(__int128 value, int64 limit)
{
    return (int64)std::clamp<__int128>(value, -(__int128)limit, limit);
}

// Multiplies before dividing to keep the precision, and cuts toward zero: 3003 ticks of 1/90000 s
// give 33366 us.
bigtime_t TicksToUs(__int128 ticks, AVRational timeBase)
{
    if (timeBase.num <= 0 || timeBase.den <= 0)
        return 0;
    return Clamped(ticks * timeBase.num * 1000000 / timeBase.den, kLongestTimeUs);
}

// What Scan carries from one packet of a stream to the next. Once a timestamp lower than the one
// before it is seen, reordered stays set.
struct StreamScan {
    std::vector<StreamInfo::KeyPacket> keys;
    int64_t lastTimestamp = AV_NOPTS_VALUE;
    int64_t lastPosition = -1;
    bool reordered = false;
};

// The scans of the files opened last, by file identity.
struct ScanKey {
    dev_t device;
    ino_t inode;
    off_t size;
    int64_t modifiedNs;
    bool operator==(const ScanKey&) const = default;
};

constexpr size_t kRememberedScans = 8;

// Guards sScans, whose front is the entry used last. The tables are const and shared, so one
// dropped from the list lives on while a source still holds it.
std::mutex sScansLock;
std::list<std::pair<ScanKey, std::shared_ptr<const MovieSource::StreamTable>>> sScans;

// A file rewritten in place gets a new key through its size or its modification time, so its old
// scan is no longer found.
ScanKey KeyOf(const struct stat& info)
{
    return {info.st_dev, info.st_ino, info.st_size,
            (int64_t)info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec};
}

std::shared_ptr<const MovieSource::StreamTable> RememberedScan(const ScanKey& key)
{
    std::lock_guard<std::mutex> guard(sScansLock);
    for (auto it = sScans.begin(); it != sScans.end(); ++it) {
        if (it->first == key) {
            // Splicing relinks the node without copying it, so the iterator is still good for the
            // return.
            sScans.splice(sScans.begin(), sScans, it);
            return it->second;
        }
    }
    return nullptr;
}

// Two threads may scan the same file at once and both add it; the lookup then finds the newer
// entry, and the other ages out at the back.
void RememberScan(const ScanKey& key, std::shared_ptr<const MovieSource::StreamTable> table)
{
    std::lock_guard<std::mutex> guard(sScansLock);
    sScans.emplace_front(key, std::move(table));
    if (sScans.size() > kRememberedScans)
        sScans.pop_back();
}

} // namespace

StreamInfo::~StreamInfo()
{
    avcodec_parameters_free(&params);
}

// Compares the first timestamp not below ts with the one before it; on a tie the later frame wins.
// Anything farther off than halfFrameTicks is no match: with frames at 0, 3000 and 6000 and a half
// of 1500, 2900 gives frame 1 and 7600 gives -1.
int64 StreamInfo::FrameForTimestamp(int64_t ts) const
{
    if (pts.empty() || ts == AV_NOPTS_VALUE)
        return -1;
    auto it = std::lower_bound(pts.begin(), pts.end(), ts);
    int64 best = -1;
    __int128 bestDistance = 0;
    for (auto candidate : {it, it == pts.begin() ? it : it - 1}) {
        if (candidate == pts.end())
            continue;
        __int128 distance = (__int128)*candidate - ts;
        if (distance < 0)
            distance = -distance;
        if (best < 0 || distance < bestDistance) {
            best = candidate - pts.begin();
            bestDistance = distance;
        }
    }
    return bestDistance <= halfFrameTicks ? best : -1;
}

// Times count from the first frame, whatever its timestamp. A frame at or past the count gives the
// stream's end; a negative one must not be passed.
bigtime_t StreamInfo::FrameTimeUs(int64 frame) const
{
    if (pts.empty())
        return 0;
    if (frame >= CountFrames())
        return durationUs;
    return TicksToUs((__int128)pts[frame] - pts[0], timeBase);
}

// Times before the first frame give frame 0, times past the last give the last. With frames at 0,
// 40 and 80 ticks of 1/1000 s, 79999 us is 79 ticks and so still frame 1.
int64 StreamInfo::FrameAtTimeUs(bigtime_t time) const
{
    if (pts.empty() || timeBase.num <= 0 || timeBase.den <= 0)
        return 0;
    // Down: the frame that shows at that moment, not the next one.
    __int128 scaled = (__int128)time * timeBase.den;
    __int128 unit = (__int128)timeBase.num * 1000000;
    // Division cuts toward zero, so a negative time with a remainder needs one tick less: -1 us at
    // 1/1000 s becomes -1, not 0.
    __int128 ticks = scaled / unit - (scaled % unit < 0 ? 1 : 0);
    int64_t ts = Clamped(pts[0] + ticks, INT64_MAX);
    auto it = std::upper_bound(pts.begin(), pts.end(), ts);
    return it == pts.begin() ? 0 : (it - pts.begin()) - 1;
}

// Counts rows packed without padding. The fallback for 1920 x 1080 gives 3110400 bytes.
int64 StreamInfo::PictureBytes() const
{
    int bytes =
        av_image_get_buffer_size((AVPixelFormat)params->format, params->width, params->height, 1);
    // A format the container does not tell is taken as the common 4:2:0.
    return bytes > 0 ? bytes
                     : (int64)std::max(params->width, 0) * std::max(params->height, 0) * 3 / 2;
}

// Returns -1 both for a frame that is no key frame and for a key frame whose position is unknown.
int64_t StreamInfo::KeyPosition(int64 frame) const
{
    auto it =
        std::lower_bound(keyPositions.begin(), keyPositions.end(), frame,
                         [](const auto& entry, int64 wanted) { return entry.first < wanted; });
    return it != keyPositions.end() && it->first == frame ? it->second : -1;
}

// Runs once all packets of the stream are in. The keys come with timestamps because frame numbers
// exist only after the sort.
void StreamInfo::FinishIndex(const std::vector<KeyPacket>& keys, bool decodeOrderTimes)
{
    if (params->video_delay > 0 && decodeOrderTimes)
        timestampsReliable = false;
    std::sort(pts.begin(), pts.end());
    int64 count = CountFrames();
    std::vector<int64> keyFrames;
    keyPositions.clear();
    for (const KeyPacket& key : keys) {
        // Where frames share a timestamp, this finds the first of them.
        int64 frame = std::lower_bound(pts.begin(), pts.end(), key.timestamp) - pts.begin();
        if (frame < count && pts[frame] == key.timestamp) {
            keyFrames.push_back(frame);
            // A key without a position still counts as a key frame for the groups.
            if (key.position >= 0)
                keyPositions.emplace_back(frame, key.position);
        }
    }
    groups = GroupIndex(std::move(keyFrames), count);
    // Pairs sort by frame and then by position, so the entry kept for each frame is the earliest
    // in the file.
    std::sort(keyPositions.begin(), keyPositions.end());
    keyPositions.erase(std::unique(keyPositions.begin(), keyPositions.end(),
                                   [](const auto& a, const auto& b) { return a.first == b.first; }),
                       keyPositions.end());

    // The last frame lasts as long as the mean frame before it.
    __int128 span = count >= 2 ? (__int128)pts[count - 1] - pts[0] : 0;
    // 25 frames 40 ticks apart span 960 ticks; 960 / 24 gives 40 back. At 1/1000 s the duration
    // below becomes 960000 * 25 / 24 = 1000000 us, which includes the last frame.
    int64_t frameTicks = count >= 2 ? Clamped(span / (count - 1), INT64_MAX) : 0;
    bool plausibleRate = frameRate.num > 0 && frameRate.den > 0 &&
                         (int64)frameRate.num <= kFastestRate * frameRate.den;
    // A single frame, or frames all at one time, have no spacing to measure, so the declared rate
    // stands in: 25 per second at 1/1000 s gives 40 ticks.
    if (frameTicks <= 0 && plausibleRate && timeBase.num > 0 && timeBase.den > 0)
        frameTicks = av_rescale_q(1, av_inv_q(frameRate), timeBase);
    // At least one tick, so that a timestamp off by a rounding step still finds its frame.
    halfFrameTicks = std::max<int64_t>(frameTicks / 2, 1);
    if (count >= 2)
        durationUs =
            Clamped((__int128)TicksToUs(span, timeBase) * count / (count - 1), kLongestTimeUs);
    else if (count == 1)
        durationUs =
            frameTicks > 0 ? std::max<int64>(TicksToUs(frameTicks, timeBase), 1) : kStillFrameUs;
    else
        durationUs = 0;
    // With neither spacing nor a usable rate, the tolerance is half a still frame: 20 ticks at
    // 1/1000 s.
    if (frameTicks <= 0)
        halfFrameTicks =
            std::max<int64_t>(av_rescale_q(kStillFrameUs / 2, AVRational{1, 1000000}, timeBase), 1);
}

// Demuxers from OpenDemuxer read through this descriptor, so they must be closed before the source
// goes.
MovieSource::~MovieSource()
{
    if (fd >= 0)
        close(fd);
}

status_t MovieSource::Open(const std::string& path)
{
    // Damaged input is reported through status codes; FFmpeg's own chatter
    // about it would only flood standard error.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });

    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return errno == EACCES ? B_PERMISSION_DENIED : B_ENTRY_NOT_FOUND;
    if (S_ISDIR(info.st_mode))
        return B_IS_A_DIRECTORY;
    // Refused before opening, because opening a FIFO for reading can block until a writer comes.
    if (!S_ISREG(info.st_mode))
        return B_MEDIA_NO_HANDLER;
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? B_PERMISSION_DENIED : B_FILE_ERROR;
    // The identity of what was opened, not of what the path names by now.
    if (fstat(fd, &info) != 0)
        return B_FILE_ERROR;
    ScanKey key = KeyOf(info);
    fStreams = RememberedScan(key);
    if (fStreams)
        return B_OK;

    AVFormatContext* context = nullptr;
    status_t status = OpenDemuxer(&context, true);
    if (status != B_OK)
        return status;
    auto streams = std::make_shared<StreamTable>();
    status = Scan(context, streams.get());
    // Closed before the status is looked at, so that a failed scan frees it too. The table keeps
    // its own copies of the codec parameters.
    CloseDemuxer(&context);
    if (status != B_OK)
        return status;
    fStreams = streams;
    // Only a completed scan is remembered; a failed one is tried afresh at the next open.
    RememberScan(key, fStreams);
    return B_OK;
}

// Each call builds an independent demuxer starting at the beginning of the file; the caller ends
// it with CloseDemuxer, which also frees the custom I/O.
status_t MovieSource::OpenDemuxer(AVFormatContext** result, bool findInfo) const
{
    *result = nullptr;
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIOBufferSize));
    FileReader* reader = static_cast<FileReader*>(av_mallocz(sizeof(FileReader)));
    AVIOContext* io = nullptr;
    AVFormatContext* context = avformat_alloc_context();
    if (buffer && reader && context)
        io = avio_alloc_context(buffer, kIOBufferSize, 0, reader, ReadPacket, nullptr, Seek);
    // Covers a failure of any of the four allocations; the free functions accept null for those
    // that failed.
    if (!io) {
        av_free(buffer);
        av_free(reader);
        avformat_free_context(context);
        return B_NO_MEMORY;
    }
    reader->fd = fd;
    reader->position = 0;
    context->pb = io;
    // The first flag leaves closing the I/O to this class; the second has libavformat work out
    // missing presentation times.
    context->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_GENPTS;
    int error = avformat_open_input(&context, nullptr, nullptr, nullptr);
    // Without a header, streams become known only by reading packets, so the probing cannot be
    // left out then.
    if (error >= 0 && (findInfo || (context->ctx_flags & AVFMTCTX_NOHEADER)))
        error = avformat_find_stream_info(context, nullptr);
    if (error < 0) {
        // A failed open frees the context but never custom I/O.
        if (context)
            avformat_close_input(&context);
        // Freed through io, as libavformat may have replaced the buffer allocated above.
        av_freep(&io->buffer);
        av_free(io->opaque);
        avio_context_free(&io);
        return B_MEDIA_NO_HANDLER;
    }
    *result = context;
    return B_OK;
}

void MovieSource::CloseDemuxer(AVFormatContext** context)
{
    if (!*context)
        return;
    // Fetched first, since closing frees the context that points to it.
    AVIOContext* io = (*context)->pb;
    avformat_close_input(context);
    if (io) {
        av_freep(&io->buffer);
        av_free(io->opaque);
        avio_context_free(&io);
    }
}

// Every stream gets an entry, video or not, so that a place in the table equals the stream's
// index. An unusable stream carries its own status and does not fail the file.
status_t MovieSource::Scan(AVFormatContext* context, StreamTable* table)
{
    StreamTable& streams = *table;
    std::vector<StreamScan> scans(context->nb_streams);
    for (unsigned i = 0; i < context->nb_streams; i++) {
        AVStream* stream = context->streams[i];
        auto info = std::make_unique<StreamInfo>();
        info->index = (int)i;
        info->timeBase = stream->time_base;
        info->frameRate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        info->params = avcodec_parameters_alloc();
        if (!info->params || avcodec_parameters_copy(info->params, stream->codecpar) < 0)
            return B_NO_MEMORY;
        if (info->params->codec_type == AVMEDIA_TYPE_VIDEO) {
            int width = info->params->width;
            int height = info->params->height;
            if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
                (int64)width * height > kMaxPicturePixels)
                info->status = B_MEDIA_BAD_FORMAT;
            else if (!avcodec_find_decoder(info->params->codec_id))
                info->status = B_MEDIA_NO_HANDLER;
        } else
            stream->discard = AVDISCARD_ALL;
        if (info->timeBase.num <= 0 || info->timeBase.den <= 0)
            info->status = B_MEDIA_BAD_FORMAT;
        streams.push_back(std::move(info));
    }

    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return B_NO_MEMORY;
    // A read error ends the scan: a damaged tail leaves the frames before it.
    while (av_read_frame(context, packet) >= 0) {
        unsigned index = (unsigned)packet->stream_index;
        // A stream that turns up only while reading has no entry and is passed over. Empty packets
        // and those marked for discarding show no frame, so counting them would shift the frame
        // numbers.
        if (index < streams.size() && streams[index]->params->codec_type == AVMEDIA_TYPE_VIDEO &&
            packet->size > 0 && !(packet->flags & AV_PKT_FLAG_DISCARD)) {
            StreamScan& scan = scans[index];
            int64_t ts = PacketTimestamp(packet);
            if (ts == AV_NOPTS_VALUE) {
                int64_t last = scan.lastTimestamp;
                // One tick at least keeps made-up times rising: after 3000 with no duration comes
                // 3001.
                ts = last == AV_NOPTS_VALUE
                         ? 0
                         : Clamped((__int128)last + std::max<int64_t>(packet->duration, 1),
                                   INT64_MAX);
            }
            if (scan.lastTimestamp != AV_NOPTS_VALUE && ts < scan.lastTimestamp)
                scan.reordered = true;
            scan.lastTimestamp = ts;
            streams[index]->pts.push_back(ts);
            // A demuxer set at the packet before a key frame is in step with
            // the stream when the key frame comes; set at the key frame
            // itself, some give its time to the frame after it.
            if (packet->flags & AV_PKT_FLAG_KEY)
                scan.keys.push_back({ts, scan.lastPosition >= 0 ? scan.lastPosition : packet->pos});
            // Must follow the key check above, which needs the position of the packet before. With
            // packets at 100 and 900, a key at 900 records 100; a key that comes first records its
            // own.
            if (packet->pos >= 0)
                scan.lastPosition = packet->pos;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);

    for (auto& info : streams) {
        if (info->params->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        const StreamScan& scan = scans[info->index];
        // AVI stores decode times only; the presentation times made from
        // them for a reordering decoder are the decode times shifted.
        bool decodeTimes = std::strcmp(context->iformat->name, "avi") == 0;
        // A single step backwards shows that the times are not plain decode times, and they are
        // then kept as reliable.
        info->FinishIndex(scan.keys, decodeTimes && !scan.reordered);
    }
    return B_OK;
}

} // namespace kit_private
