/*
 * Keeps a mapped file of fixed-size lines that tells which plug-ins are being called, and reads
 * such files after a crash. Take fills a free line for an instance, Enter and Leave raise and
 * lower its count around a call, and Give frees it. Without a usable file Take returns null, which
 * the other three ignore, so callers need no check. LeftBehind later picks the lines that are
 * taken and have a count above zero.
 */
#include "CallRecord.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <random>

#include <MappedRecord.h>

#include "PluginSite.h"

struct CallRecordLine {
    uint32 taken;
    uint32 calls;
    uint32 slot;
    int32 index;
    char library[256];
    char name[256];
};

namespace
{

struct RecordHeader {
    char magic[8];
    uint32 lines;
    uint32 lineSize;
};

const char kMagic[8] = {'T', 'C', 'C', 'A', 'L', 'L', 'S', '1'};
const char* const kPrefix = "calls-";

// With 16 bytes of header and 528 per line, 256 lines make 135184 bytes. LeftBehind reads only
// files of exactly this size, so a change of layout makes older records unreadable.
const size_t kFileSize = sizeof(RecordHeader) + CallRecord::kLines * sizeof(CallRecordLine);

// Keeps at most the first 255 bytes and a terminator.
void copy_text(char (&to)[256], const std::string& from)
{
    const size_t length = std::min(from.size(), sizeof(to) - 1);
    std::memcpy(to, from.data(), length);
    to[length] = '\0';
}

std::string own_name()
{
    // A random 64-bit number keeps programs that share the folder apart. Prefix, 16 digits and
    // terminator take 23 of the 32 bytes.
    std::random_device random;
    const uint64 number = (uint64(random()) << 32) | random();
    char name[32];
    snprintf(name, sizeof(name), "%s%016llx", kPrefix, static_cast<unsigned long long>(number));
    return name;
}

} // namespace

CallRecord::CallRecord(const std::string& folder)
{
    if (folder.empty())
        return;
    auto file = std::make_unique<BMappedRecord>(
        (std::filesystem::path(folder) / own_name()).c_str(), kFileSize);
    // fLines stays null here, which turns recording off.
    if (file->InitCheck() != B_OK)
        return;
    auto* header = static_cast<RecordHeader*>(file->Data());
    std::memcpy(header->magic, kMagic, sizeof(kMagic));
    header->lines = kLines;
    header->lineSize = sizeof(CallRecordLine);
    fLines = reinterpret_cast<CallRecordLine*>(header + 1);
    fFile = std::move(file);
}

// Defined here because unique_ptr needs the complete BMappedRecord to delete it.
CallRecord::~CallRecord() = default;

CallRecordLine* CallRecord::Take(const PluginSite& site)
{
    if (fLines == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard(fLock);
    for (int32 i = 0; i < kLines; i++) {
        CallRecordLine& line = fLines[i];
        if (std::atomic_ref<uint32>(line.taken).load(std::memory_order_relaxed) != 0)
            continue;
        std::atomic_ref<uint32>(line.calls).store(0, std::memory_order_relaxed);
        line.index = site.index;
        copy_text(line.library, site.library);
        copy_text(line.name, site.name);
        // Set last, so that a line still being filled does not count as taken.
        std::atomic_ref<uint32>(line.taken).store(1, std::memory_order_release);
        return &line;
    }
    return nullptr;
}

void CallRecord::Give(CallRecordLine* line)
{
    if (line == nullptr)
        return;
    std::lock_guard<std::mutex> guard(fLock);
    std::atomic_ref<uint32>(line->taken).store(0, std::memory_order_release);
}

void CallRecord::Enter(CallRecordLine* line, PluginSlot slot)
{
    if (line == nullptr)
        return;
    // Calls may nest: after two Enters and one Leave the count is 1, and slot still names the one
    // entered last.
    std::atomic_ref<uint32>(line->slot).store(uint32(slot), std::memory_order_relaxed);
    std::atomic_ref<uint32>(line->calls).fetch_add(1, std::memory_order_relaxed);
}

void CallRecord::Leave(CallRecordLine* line)
{
    if (line != nullptr)
        std::atomic_ref<uint32>(line->calls).fetch_sub(1, std::memory_order_relaxed);
}

std::vector<CallRecord::Culprit> CallRecord::LeftBehind(const std::string& folder)
{
    std::vector<Culprit> culprits;
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return culprits;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string leaf = entry.path().filename().string();
        if (leaf.rfind(kPrefix, 0) != 0)
            continue;
        std::string bytes;
        if (BMappedRecord::ReadLeftBehind(entry.path().c_str(), &bytes) != B_OK)
            continue;
        RecordHeader header;
        // A file with another size or magic yields no culprits but is removed below all the same.
        if (bytes.size() == kFileSize && std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) == 0) {
            std::memcpy(&header, bytes.data(), sizeof(header));
            for (uint32 i = 0; i < header.lines && header.lineSize == sizeof(CallRecordLine); i++) {
                CallRecordLine line;
                std::memcpy(&line, bytes.data() + sizeof(header) + i * sizeof(line), sizeof(line));
                // The texts come from a file, so their ends are not taken for granted.
                line.library[255] = line.name[255] = '\0';
                if (line.taken != 0 && line.calls != 0)
                    culprits.push_back(
                        {line.library, line.index, line.name, static_cast<PluginSlot>(line.slot)});
            }
        }
        std::filesystem::remove(entry.path(), error);
    }
    return culprits;
}
