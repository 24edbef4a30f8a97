#include "private/MediaMemory.h"

#include <algorithm>
#include <pthread.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

#include "EnvironmentSettings.h"

namespace kit_private
{

namespace
{

constexpr int64 kDefaultBudgetMB = 1024;
constexpr int64 kMaxBudgetMB = 1 << 20;
// Besides a picture per thread, a decoder keeps two its pictures refer to,
// one held back to reorder, one handed out and one spare.
constexpr int64 kHeldPictures = 5;
// Each thread's own state (slice tables, its heap) takes about a picture
// more, outside the pictures the media memory maps.
constexpr int64 kPicturesPerThread = 2;
// One decoder stays within this share of the budget: a store has up to
// three, and two stores play.
constexpr int64 kDecoderShare = 6;
constexpr int kMostThreads = 16;
// The reading one, the one ahead and the parked one.
constexpr int kDecodersPerStore = 3;
constexpr int64 kStartingShare = 16;

int64 BudgetSetting()
{
    return get_setting_integer("TC_MEDIA_CACHE_MB", kDefaultBudgetMB, 1, kMaxBudgetMB) * 1024 *
           1024;
}

} // namespace

MediaMemory& MediaMemory::Shared()
{
    static MediaMemory sMemory;
    return sMemory;
}

MediaMemory::MediaMemory() : fBudgetBytes(BudgetSetting()) {}

MediaMemory::~MediaMemory()
{
    {
        std::lock_guard<std::mutex> guard(fGoingLock);
        fQuit.store(true);
    }
    fGoingChanged.notify_all();
    if (fGiver.joinable())
        fGiver.join();
}

void MediaMemory::ReadBudget()
{
    fBudgetBytes.store(BudgetSetting(), std::memory_order_relaxed);
}

size_t MediaMemory::MappedSize(size_t bytes)
{
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return (std::max<size_t>(bytes, 1) + page - 1) / page * page;
}

void* MediaMemory::Map(size_t bytes)
{
    size_t size = MappedSize(bytes);
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    fHeldBytes.fetch_add((int64)size, std::memory_order_relaxed);
    return memory;
}

void MediaMemory::Unmap(void* memory, size_t bytes)
{
    if (!memory)
        return;
    {
        std::lock_guard<std::mutex> guard(fGoingLock);
        fGoing.emplace_back(memory, MappedSize(bytes));
        if (!fGiver.joinable())
            fGiver = std::thread(&MediaMemory::GiveBack, this);
    }
    fGoingChanged.notify_all();
}

void MediaMemory::GiveBack()
{
    pthread_setname_np(pthread_self(), "media give back");
    std::unique_lock<std::mutex> lock(fGoingLock);
    while (!fQuit.load()) {
        if (fGoing.empty()) {
            fGoingChanged.wait(lock);
            continue;
        }
        std::vector<std::pair<void*, size_t>> going;
        going.swap(fGoing);
        fGiving = true;
        lock.unlock();
        for (const auto& [memory, size] : going) {
            if (fQuit.load())
                break;
            munmap(memory, size);
            fHeldBytes.fetch_sub((int64)size, std::memory_order_relaxed);
        }
        lock.lock();
        fGiving = false;
        fGoingChanged.notify_all();
    }
}

void MediaMemory::WaitGivenBack()
{
    std::unique_lock<std::mutex> lock(fGoingLock);
    fGoingChanged.wait(lock, [this] { return (fGoing.empty() && !fGiving) || fQuit.load(); });
}

void MediaMemory::JoinSharing()
{
    fSharing.fetch_add(1, std::memory_order_relaxed);
}

void MediaMemory::LeaveSharing()
{
    fSharing.fetch_sub(1, std::memory_order_relaxed);
}

void MediaMemory::AdjustReserve(int64 bytes)
{
    fReservedBytes.fetch_add(bytes, std::memory_order_relaxed);
}

int64 MediaMemory::ClaimedBytes() const
{
    return HeldBytes() + fReservedBytes.load(std::memory_order_relaxed);
}

int64 MediaMemory::CacheAllowance(int64 ownBytes, int64 decodingBytes) const
{
    int64 budget = BudgetBytes();
    int64 share = budget / std::max<int32>(fSharing.load(std::memory_order_relaxed), 1);
    // Frames are not kept in the last part of the budget: a decoder that
    // starts takes its pictures from there before the stores make room.
    int64 room = std::max<int64>(budget - budget / kStartingShare - ClaimedBytes(), 0);
    return std::max<int64>(std::min(share - decodingBytes, ownBytes + room), 0);
}

int MediaMemory::DecoderThreads(int64 pictureBytes) const
{
    // A store's decoders share one more than the cores (as libavcodec
    // chooses for one decoder itself: a thread waits for its input now and
    // then), so two playing sources run about twice as many threads as
    // there are cores, however many decoders they open.
    static const int most = std::max(
        std::min((int)std::max(std::thread::hardware_concurrency(), 1u) + 1, kMostThreads) /
            kDecodersPerStore,
        1);
    int64 pictures = BudgetBytes() / kDecoderShare / std::max<int64>(pictureBytes, 1);
    int64 fitting = (pictures - kHeldPictures) / kPicturesPerThread;
    return (int)std::clamp<int64>(fitting, 1, most);
}

int64 MediaMemory::DecoderBytes(int64 pictureBytes) const
{
    return (kPicturesPerThread * DecoderThreads(pictureBytes) + kHeldPictures) * pictureBytes;
}

int64 MediaMemory::TrackNeed(int64 pictureBytes, int64 rowsBytes)
{
    return (kPicturesPerThread + kHeldPictures) * pictureBytes + rowsBytes;
}

} // namespace kit_private
