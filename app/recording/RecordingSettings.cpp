/*
 * Turns what the user typed for a recording or a stream into PartSpecs, and says in words what is
 * wrong with it. Check and the two spec builders read the texts through the same helpers, so a bit
 * rate or address that passes Check is understood the same way when the spec is built. Check has
 * to come first: FileSpec and StreamSpec report nothing, and turn an unreadable bit rate into 0.
 * Paths, addresses and bit rates are trimmed at each use, while the fields stay as typed.
 */
#include "RecordingSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "MovieChoices.h"

namespace {

// Real-time encoding of a show keeps up with this preset on most machines.
const char* const kLivePreset = "veryfast";

// Strips spaces and tabs only; a text of nothing else comes back empty, which the callers take as
// not filled in.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole number of kbit/s in the range, or -1.
int32 parse_kbps(const std::string& text)
{
    const std::string digits = trimmed(text);
    // At most nine digits keep strtol from overflowing even where long has 32 bits: 999999999 is
    // below 2147483647. As only digits pass, a sign, a decimal point or a unit ("6000k") gives -1.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit((unsigned char)c); }))
        return -1;
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    if (value < RecordingSettings::kMinKbps || value > RecordingSettings::kMaxKbps)
        return -1;
    return int32(value);
}

std::string scheme_of(const std::string& url)
{
    const size_t colon = url.find("://");
    if (colon == std::string::npos)
        return "";
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return scheme;
}

std::string bit_rate_problem(const char* what)
{
    return std::string(what) + " must be a whole number of kbit/s from " +
           std::to_string(RecordingSettings::kMinKbps) + " to " +
           std::to_string(RecordingSettings::kMaxKbps) + ".";
}

} // namespace

RecordingSettings RecordingSettings::Defaults()
{
    RecordingSettings settings;
    settings.path = "~/Tapioca Circus.mkv";
    return settings;
}

std::string RecordingSettings::ExpandedPath() const
{
    const std::string path = trimmed(this->path);
    // Only the user's own home is spelled out: "~name/x.mkv" stays as it is, and Check then
    // refuses it for not starting with '/'.
    if (path == "~" || path.compare(0, 2, "~/") == 0) {
        const char* home = std::getenv("HOME");
        // Only the tilde is dropped: with HOME set to /home/user, "~/a.mkv" becomes
        // "/home/user/a.mkv".
        return std::string(home != nullptr ? home : "") + path.substr(1);
    }
    return path;
}

std::string RecordingSettings::StreamFormat(const std::string& url)
{
    const std::string scheme = scheme_of(trimmed(url));
    if (scheme == "rtmp" || scheme == "rtmps")
        return "flv";
    if (scheme == "srt" || scheme == "udp")
        return "mpegts";
    return "";
}

std::string RecordingSettings::Check() const
{
    if (!toFile && !toStream)
        return "Choose a file to record to, a server to stream to, or both.";
    // Only the parts switched on are checked, and the first problem met is the one returned.
    if (toFile) {
        const std::string file = ExpandedPath();
        if (file.empty())
            return "Choose the file to record to.";
        if (file.front() != '/')
            return "The file needs its whole path, starting with / or ~/.";
        if (file.back() == '/')
            return "The file needs a name after its folder.";
        const std::vector<MovieChoice> formats = movie_file_formats();
        const MovieChoice* chosen = find_movie_choice(formats, format);
        if (chosen == nullptr)
            return "Choose the file's format.";
        const std::vector<MovieChoice> codecs = movie_codecs_for(format);
        if (find_movie_choice(codecs, codec) == nullptr)
            return "A " + chosen->prettyName + " cannot hold " + codec + ": choose another codec.";
        if (quality < 0 || quality > 100)
            return "The quality goes from 0 to 100.";
        // Emptiness is tested first because parse_kbps gives -1 for an empty text as well as for a
        // bad one.
        if (!trimmed(fileBitRate).empty() && parse_kbps(fileBitRate) < 0)
            return bit_rate_problem("The file's bit rate") + " Leave it empty to record by quality.";
    }
    if (toStream) {
        const std::string address = trimmed(url);
        if (address.empty())
            return "Type the address of the server to stream to.";
        if (StreamFormat(address).empty())
            return "A stream goes to an rtmp://, rtmps://, srt:// or udp:// address.";
        if (parse_kbps(streamBitRate) < 0)
            return bit_rate_problem("The stream's bit rate");
    }
    return "";
}

PartSpec RecordingSettings::FileSpec() const
{
    PartSpec spec;
    spec.where = ExpandedPath();
    spec.format = format;
    spec.codec = codec;
    spec.quality = float(std::clamp<int32>(quality, 0, 100)) / 100;
    // kbit/s become bit/s: "6000" gives 6000000. An empty text gives 0, which leaves the choice to
    // the quality, itself scaled from 60 to 0.6.
    const int32 kbps = trimmed(fileBitRate).empty() ? 0 : parse_kbps(fileBitRate);
    spec.bitRate = kbps > 0 ? float(kbps) * 1000 : 0;
    spec.preset = codec == "libx264" ? kLivePreset : nullptr;
    return spec;
}

PartSpec RecordingSettings::StreamSpec() const
{
    PartSpec spec;
    spec.stream = true;
    spec.where = trimmed(url);
    spec.format = StreamFormat(url);
    spec.codec = "libx264";
    // The -1 of an unreadable text becomes 0 here, not a rate of -1000.
    spec.bitRate = float(std::max<int32>(parse_kbps(streamBitRate), 0)) * 1000;
    spec.preset = kLivePreset;
    return spec;
}
