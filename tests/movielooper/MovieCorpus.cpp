/*
 * Builds small movie, picture and sound files with the ffmpeg tool, damages some on purpose, plays
 * them through VideoReader and says in words what went wrong. Entries gives the table of files,
 * Make turns one entry into a file on disk, Play reads that file in three directions and records
 * what was seen, and Judge weighs the record against the entry. They run in that order for each
 * file, and nothing is shared between files except the directory the caller passes. An empty
 * string from Judge means the file behaved.
 */
#include "MovieCorpus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Bitmap.h"
#include "ClipMaker.h"
#include "Entry.h"
#include "VideoReader.h"

namespace corpus
{

namespace
{

using Arguments = std::vector<std::string>;

// Takes the left side by value, so a chain of + appends to one growing temporary. Order is kept,
// and it matters: ffmpeg applies options to the next file named after them, so inputs come before
// encoder options.
Arguments operator+(Arguments a, const Arguments& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The tool's moving test picture: frames of width × height at rate a second.
Arguments Picture(int width, int height, int frames, const std::string& rate = "25")
{
    // The source never ends by itself; trim stops it after the given count, so 8 frames at 25 a
    // second last 0.32 s. The rate is text so that a fraction such as "1/30" reaches the tool
    // unrounded.
    return {"-f", "lavfi", "-i",
            "testsrc2=s=" + std::to_string(width) + "x" + std::to_string(height) + ":r=" + rate +
                ",trim=end_frame=" + std::to_string(frames)};
}

Arguments Sound(double seconds)
{
    return {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(seconds)};
}

// The ultrafast preset turns B-frames off, so -bf has to ask for them again; with them, frames are
// stored in another order than they are shown. A key frame comes at least every 4 frames. This
// vector is built during static initialization, so Entries must not be called from another file's
// static initializer.
const Arguments kX264 = {"-c:v", "libx264", "-preset", "ultrafast", "-g", "4", "-bf", "2"};

// Files of the suite's share: tiny, few frames, every kind of thing once.
std::vector<Entry> Share()
{
    const int w = 64, h = 48, n = 8;
    // The file's extension picks the container, and the codec too where no encoder is named. Files
    // with several inputs need -map, as ffmpeg would otherwise keep a single video stream. In
    // variable_rate.mkv frames 0 to 3 fall at 0, 40, 80 and 180 ms: 3 × 0.04 + 1 × 0.06 for the
    // last. The undecodable entry has no arguments because Make never runs the tool with them.
    std::vector<Entry> entries = {
        {"h264.mp4", Picture(w, h, n) + kX264 + Arguments{"-pix_fmt", "yuv420p"}},
        {"hevc.mkv", Picture(w, h, n) + Arguments{"-c:v", "libx265", "-preset", "ultrafast",
                                                  "-x265-params", "log-level=error:keyint=4"}},
        {"vp9.webm",
         Picture(w, h, n) + Arguments{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-g", "4"}},
        {"mpeg2.mpg", Picture(w, h, n) + Arguments{"-c:v", "mpeg2video", "-g", "4", "-bf", "2"}},
        {"flv1.flv", Picture(w, h, n) + Arguments{"-c:v", "flv1", "-g", "4"}},
        {"h264.ts", Picture(w, h, n) + kX264 + Arguments{"-pix_fmt", "yuv420p"}},
        {"prores.mov", Picture(w, h, n) + Arguments{"-c:v", "prores_ks", "-profile:v", "0"}},
        {"odd_width.mkv", Picture(33, 21, n) + Arguments{"-c:v", "ffv1", "-pix_fmt", "yuv420p"}},
        {"yuv444p10.mkv", Picture(w, h, n) + kX264 + Arguments{"-pix_fmt", "yuv444p10le"}},
        {"yuv422p.mp4", Picture(w, h, n) + kX264 + Arguments{"-pix_fmt", "yuv422p"}},
        // Frames 40 ms apart, every third one 100 ms.
        {"variable_rate.mkv",
         Picture(w, h, n) +
             Arguments{"-vf", "setpts='(N*0.04+floor(N/3)*0.06)/TB'", "-fps_mode", "vfr"} + kX264},
        {"rotated.mp4", Picture(w, h, n) + kX264 + Arguments{"-metadata:s:v:0", "rotate=90"}},
        {"streams.mkv", Picture(w, h, n) + Picture(32, 32, n) + Sound(0.3) +
                            Arguments{"-map", "0:v", "-map", "1:v", "-map", "2:a", "-c:v", "ffv1",
                                      "-c:a", "flac"}},
        {"cover.mp3", Sound(0.5) + Picture(w, h, 1) +
                          Arguments{"-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "png",
                                    "-disposition:v", "attached_pic", "-id3v2_version", "3"}},
        {"still.png", Picture(w, h, 1)},
        {"truncated.mp4", Picture(w, h, n) + kX264, Kind::Movie, Damage::TruncatedHalf},
        {"corrupted.mkv", Picture(w, h, n) + kX264, Kind::Movie, Damage::Corrupted},
        {"undecodable.mp4", {}, Kind::Movie, Damage::Undecodable},
        {"sound.wav", Sound(0.3), Kind::Sound},
    };
    return entries;
}

// The rest of the corpus: more containers and codecs, larger pictures,
// more damage.
std::vector<Entry> Rest()
{
    // Entries that don't use these sizes often can't: H.263 and DV, for instance, accept only
    // certain fixed picture sizes.
    const int w = 160, h = 120, n = 30;
    auto video = [&](const std::string& file, const Arguments& encoder) {
        return Entry{file, Picture(w, h, n) + encoder};
    };
    // The 2500 fps file has frames of 400 us and the slow one frames of 30 s, both outside the
    // range Judge accepts, so they test what the reader makes of extreme rates. With +faststart an
    // MP4's index stands before the pictures; without it the index comes last, and cutting the
    // file in half loses it.
    std::vector<Entry> entries = {
        video("h264.avi", kX264),
        video("h264.mov", kX264),
        video("h264.m2ts", kX264 + Arguments{"-f", "mpegts", "-mpegts_m2ts_mode", "1"}),
        video("h264_long_groups.mp4",
              Arguments{"-c:v", "libx264", "-preset", "ultrafast", "-g", "300"}),
        video("mpeg4.avi", Arguments{"-c:v", "mpeg4", "-g", "12", "-bf", "2"}),
        video("mpeg4.mp4", Arguments{"-c:v", "mpeg4", "-g", "12"}),
        video("xvid.avi", Arguments{"-c:v", "libxvid", "-g", "12"}),
        video("msmpeg4.avi", Arguments{"-c:v", "msmpeg4", "-g", "12"}),
        video("wmv2.wmv", Arguments{"-c:v", "wmv2", "-g", "12"}),
        video("mjpeg.avi", Arguments{"-c:v", "mjpeg"}),
        video("mjpeg.mov", Arguments{"-c:v", "mjpeg"}),
        video("mpeg1.mpg", Arguments{"-c:v", "mpeg1video", "-g", "12", "-bf", "2"}),
        video("mpeg2.vob", Arguments{"-c:v", "mpeg2video", "-g", "12"}),
        video("flv1.swf", Arguments{"-c:v", "flv1", "-g", "12"}),
        video("vp8.webm", Arguments{"-c:v", "libvpx", "-deadline", "realtime", "-g", "12"}),
        video("vp9_alpha.webm", Arguments{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-pix_fmt",
                                          "yuva420p", "-g", "12"}),
        video("theora.ogv", Arguments{"-c:v", "libtheora", "-g", "12"}),
        video("av1.mkv", Arguments{"-c:v", "libaom-av1", "-cpu-used", "8", "-g", "12"}),
        video("av1.mp4", Arguments{"-c:v", "librav1e", "-speed", "10"}),
        video("hevc.mp4", Arguments{"-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                                    "log-level=error", "-tag:v", "hvc1"}),
        video("hevc_10bit.mkv", Arguments{"-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                                          "log-level=error", "-pix_fmt", "yuv420p10le"}),
        video("prores_4444.mov",
              Arguments{"-c:v", "prores_ks", "-profile:v", "4", "-pix_fmt", "yuva444p10le"}),
        {"dnxhr.mov", Picture(256, 144, 10) + Arguments{"-c:v", "dnxhd", "-profile:v", "dnxhr_lb"}},
        video("ffv1.mkv", Arguments{"-c:v", "ffv1"}),
        video("huffyuv.avi", Arguments{"-c:v", "huffyuv"}),
        video("utvideo.avi", Arguments{"-c:v", "utvideo"}),
        video("magicyuv.avi", Arguments{"-c:v", "magicyuv"}),
        video("qtrle.mov", Arguments{"-c:v", "qtrle"}),
        video("png.mov", Arguments{"-c:v", "png"}),
        video("svq1.mov", Arguments{"-c:v", "svq1"}),
        video("cinepak.avi", Arguments{"-c:v", "cinepak"}),
        video("snow.mkv", Arguments{"-c:v", "snow"}),
        {"rv10.rm", Picture(176, 144, n) + Arguments{"-c:v", "rv10"}},
        video("animated.gif", Arguments{}),
        video("animated.apng", Arguments{"-f", "apng"}),
        video("animated.webp", Arguments{"-c:v", "libwebp_anim", "-loop", "0"}),
        video("raw.y4m", Arguments{}),
        video("raw.nut", Arguments{"-c:v", "rawvideo"}),
        video("gray.mkv", Arguments{"-c:v", "ffv1", "-pix_fmt", "gray"}),
        video("rgb24.mkv", Arguments{"-c:v", "libx264rgb", "-preset", "ultrafast"}),
        video("yuv420p10.mp4", kX264 + Arguments{"-pix_fmt", "yuv420p10le"}),
        video("yuv444p.mp4", kX264 + Arguments{"-pix_fmt", "yuv444p"}),
        {"h263.3gp", Picture(176, 144, n) + Arguments{"-c:v", "h263"}},
        {"dv.dv", Picture(720, 576, 4) + Arguments{"-c:v", "dvvideo", "-pix_fmt", "yuv420p"}},
        {"web_426.mp4", Picture(426, 240, 10) + kX264},
        {"phone_portrait.mp4",
         Picture(1080, 1920, 3) + kX264 + Arguments{"-metadata:s:v:0", "rotate=90"}},
        {"wide_1918.mkv", Picture(1918, 1080, 3) + Arguments{"-c:v", "ffv1"}},
        {"uhd.mp4", Picture(3840, 2160, 3) + kX264},
        {"fast_2500fps.mp4", Picture(w, h, 10, "2500") + kX264},
        {"slow_one_per_30s.mp4", Picture(w, h, 3, "1/30") + kX264},
        {"cover.m4a", Sound(0.5) + Picture(w, h, 1) +
                          Arguments{"-map", "0", "-map", "1", "-c:a", "aac", "-c:v", "mjpeg",
                                    "-disposition:v", "attached_pic"}},
        {"still.jpg", Picture(640, 480, 1)},
        {"still.bmp", Picture(w, h, 1)},
        {"still.tiff", Picture(w, h, 1)},
        {"still.webp", Picture(w, h, 1)},
        {"still.gif", Picture(w, h, 1)},
        {"truncated_tenth.mp4", Picture(w, h, n) + kX264 + Arguments{"-movflags", "+faststart"},
         Kind::Movie, Damage::TruncatedTenth},
        {"truncated.mkv", Picture(w, h, n) + kX264, Kind::Movie, Damage::TruncatedHalf},
        {"truncated.ts", Picture(w, h, n) + kX264, Kind::Movie, Damage::TruncatedHalf},
        {"truncated.avi", Picture(w, h, n) + Arguments{"-c:v", "mpeg4"}, Kind::Movie,
         Damage::TruncatedHalf},
        {"corrupted.mp4", Picture(w, h, n) + kX264 + Arguments{"-movflags", "+faststart"},
         Kind::Movie, Damage::Corrupted},
        {"corrupted.webm",
         Picture(w, h, n) + Arguments{"-c:v", "libvpx-vp9", "-deadline", "realtime"}, Kind::Movie,
         Damage::Corrupted},
        {"corrupted.mpg", Picture(w, h, n) + Arguments{"-c:v", "mpeg2video"}, Kind::Movie,
         Damage::Corrupted},
        {"sound.mp3", Sound(0.5) + Arguments{"-c:a", "libmp3lame"}, Kind::Sound},
        {"sound.flac", Sound(0.5), Kind::Sound},
    };
    return entries;
}

// Gives an empty string when the file can't be opened.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before anyone opens it again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Damages the file in place and without chance: the same bytes in give the same bytes out, so a
// failure can be repeated.
void Spoil(const std::string& path, Damage damage)
{
    std::string bytes = ReadAll(path);
    switch (damage) {
    case Damage::TruncatedHalf:
        bytes.resize(bytes.size() / 2);
        break;
    case Damage::TruncatedTenth:
        bytes.resize(bytes.size() / 10);
        break;
    case Damage::Corrupted:
        // The first half, headers included, stays whole, and the size doesn't change. In a file of
        // 1000 bytes this hits 500, 597, 694, 791, 888 and 985; XOR with a nonzero value changes
        // every byte it touches.
        for (size_t i = bytes.size() / 2; i < bytes.size(); i += 97)
            bytes[i] ^= 0x55;
        break;
    // Returns rather than breaks, so an undamaged file isn't rewritten.
    case Damage::None:
    case Damage::Undecodable:
        return;
    }
    WriteAll(path, bytes);
}

} // namespace

// The small share comes first in either case, so its entries keep their positions when the rest is
// added. File names differ across both lists; a new entry needs its own name, or Make would
// overwrite another's file in the same directory.
std::vector<Entry> Entries(bool whole)
{
    std::vector<Entry> entries = Share();
    if (whole) {
        std::vector<Entry> rest = Rest();
        entries.insert(entries.end(), rest.begin(), rest.end());
    }
    return entries;
}

// path must not be null, while error may be. After a failed tool run path still holds the name,
// though the file has been removed.
bool Make(const std::string& directory, const Entry& entry, std::string* path, std::string* error)
{
    if (entry.damage == Damage::Undecodable)
        return clipmaker::MakeUndecodableClip(directory, entry.file, path, error);
    *path = directory + "/" + entry.file;
    // With -y the tool replaces an existing file instead of asking; the output path must come
    // last, after the options meant for it.
    Arguments arguments = Arguments{"-y"} + entry.arguments + Arguments{*path};
    std::string text;
    if (clipmaker::RunTool(arguments, {}, nullptr, &text) != 0) {
        if (error)
            *error = entry.file + ": " + text;
        // A failed run can leave a partly written file, which could pass for the finished one.
        std::remove(path->c_str());
        return false;
    }
    Spoil(*path, entry.damage);
    return true;
}

// Returns early when the file is refused, with the status in added and the reader's reason, if it
// gave one, in note.
Outcome Play(const std::string& path, int readsPerDirection)
{
    Outcome outcome;
    entry_ref ref;
    outcome.added = get_ref_for_path(path.c_str(), &ref);
    if (outcome.added != B_OK)
        return outcome;
    VideoReader reader;
    outcome.added = reader.AddFile(&ref, &outcome.note);
    if (outcome.added != B_OK)
        return outcome;
    // The reader is new, so the file just added is its first clip.
    const clip_info* clip = static_cast<const clip_info*>(reader.fClips.ItemAt(0));
    outcome.frames = clip->end;
    outcome.frameDurationUs = clip->frame_duration;
    const clip_direction directions[3] = {FORWARDS, BACKWARDS, BACK_AND_FORTH};
    // One bitmap pointer serves all three directions, handed to each load and deleted once at the
    // end.
    BBitmap* bitmap = nullptr;
    for (int d = 0; d < 3; d++) {
        // Held across both loads and the change of direction, so that whoever else takes this lock
        // can't come in between; released before the continue below.
        reader.fLock.Lock();
        // The direction is the loaded clip's; loading it again starts there.
        if (reader.LoadClipForPlaying(0, &bitmap, false) == B_OK) {
            reader.SetClipDirection(directions[d]);
            reader.LoadClipForPlaying(0, &bitmap, false);
        }
        reader.fLock.Unlock();
        if (!bitmap || !bitmap->Bits())
            continue;
        uint8_t* bits = static_cast<uint8_t*>(bitmap->Bits());
        // The bitmap may still show a picture from the load or the previous direction. Starting
        // from zeros lets the first frame drawn count as a change.
        std::memset(bits, 0, bitmap->BitsLength());
        std::vector<uint8_t> last(bits, bits + bitmap->BitsLength());
        for (int i = 0; i < readsPerDirection; i++) {
            reader.fLock.Lock();
            reader.GetNextFrame(bitmap);
            reader.fLock.Unlock();
            // Counts changes of picture, not reads: pictures A, A, B over the cleared bitmap give
            // 2. A still drawn again and again gives 1.
            if (std::memcmp(bits, last.data(), last.size()) != 0) {
                outcome.shown[d]++;
                last.assign(bits, bits + bitmap->BitsLength());
            }
        }
    }
    delete bitmap;
    return outcome;
}

// Returns an empty string for a pass, otherwise the first complaint found.
std::string Judge(const Entry& entry, const Outcome& outcome)
{
    // A sound passes only if it was refused and the reader left no note about it.
    if (entry.kind == Kind::Sound)
        return outcome.added == B_OK || !outcome.note.empty() ? "a sound was taken for a movie"
                                                              : "";
    if (outcome.added != B_OK) {
        // A file damaged past being a movie file is no movie to tell about.
        bool noMovie = outcome.added == B_MEDIA_NO_HANDLER && entry.damage != Damage::None;
        // A refusal needs a note, except for a damaged file that was turned down with
        // B_MEDIA_NO_HANDLER. An undamaged movie refused silently fails whatever the status.
        return outcome.note.empty() && !noMovie ? "refused without a word" : "";
    }
    // Integer division makes the lower bound 4166 us; both bounds are themselves allowed. A clip
    // at 25 frames a second has 40000 us and passes.
    if (outcome.frameDurationUs < 1000000 / 240 || outcome.frameDurationUs > 10000000)
        return "paced at " + std::to_string(outcome.frameDurationUs) + " us";
    const char* names[3] = {"forwards", "backwards", "back and forth"};
    for (int d = 0; d < 3; d++) {
        // One change of picture is enough, so stills pass too. A file that was accepted but can't
        // be decoded is caught here.
        if (outcome.shown[d] == 0)
            return std::string("listed, but drew nothing ") + names[d];
    }
    return "";
}

} // namespace corpus
