// Runs every installed frei0r effect through the bridge, each in a process
// of its own, at the sizes and parameter values a performer meets, with
// every frame the effect touches against a guard page, and prints one
// table row per effect in Markdown: whether it passes, or how it fails.
//
//   frei0r-sweep [--only NAME]... [--keep-logs]   (build it with the sanitizers)
//
// --keep-logs leaves each child's standard error in /tmp and names it.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <frei0r.h>

#include "Bitmap.h"
#include "Frei0rCatalogue.h"
#include "Frei0rInstance.h"
#include "Frei0rMixer.h"
#include "GuardedMemory.h"
#include "HostFrame.h"

namespace
{

struct Size {
    int32 width;
    int32 height;
};

const Size kSizes[] = {{8, 8}, {320, 240}, {1000, 562}, {1920, 1080}};
// "random" twice: two different draws.
const char* const kValueSets[] = {"defaults", "0", "1", "random", "random"};
constexpr int kFramesPerStep = 2;
constexpr int kTimeoutS = 300;
bool gKeepLogs = false;

std::unique_ptr<BBitmap> random_frame(Size size, std::mt19937& random)
{
    auto frame = std::make_unique<BBitmap>(BRect(0, 0, size.width - 1, size.height - 1), B_RGB32);
    const HostFrame host(frame.get());
    for (int32 y = 0; y < host.height; y++) {
        uint32* row = reinterpret_cast<uint32*>(reinterpret_cast<uint8*>(host.bits) +
                                                size_t(y) * host.bytesPerRow);
        for (int32 x = 0; x < host.width; x++)
            row[x] = random() & 0xFFFFFF;
    }
    return frame;
}

void set_values(Frei0rParameters& parameters, const std::string& set, std::mt19937& random)
{
    if (set == "defaults")
        return;
    std::uniform_real_distribution<double> any(0, 1);
    for (int32 i = 0; i < parameters.Count(); i++) {
        if (parameters.Info(i).type == F0R_PARAM_STRING)
            continue;
        Frei0rValue value = parameters.Value(i);
        for (double* part : {&value.x, &value.y, &value.z})
            *part = set == "0" ? 0 : set == "1" ? 1 : any(random);
        parameters.SetValue(i, value);
    }
}

// The child's work: every value set at one size. Before each update the
// step is written to `progress`, so a crash can be placed.
int sweep_effect(const Frei0rEffectInfo& info, Size size, GuardSide side, FILE* progress)
{
    use_guarded_frame_memory(side);
    std::mt19937 random(std::hash<std::string>()(info.name) & 0xFFFFFFFF);
    for (const char* set : kValueSets) {
        std::unique_ptr<Frei0rInstance> instance(Frei0rInstance::Create(info));
        if (instance == nullptr) {
            std::fprintf(progress, "refused 640x480\n");
            std::fflush(progress);
            return 3;
        }
        set_values(instance->Parameters(), set, random);
        Frei0rMixer mixer(instance.get());
        double time = 0;
        {
            auto first = random_frame(size, random);
            auto second = random_frame(size, random);
            for (int frame = 0; frame < kFramesPerStep; frame++, time += 1.0 / 30) {
                std::fprintf(progress, "step %s values, frame %d\n", set, frame);
                std::fflush(progress);
                const HostFrame host(first.get());
                switch (info.type) {
                case F0R_PLUGIN_TYPE_MIXER2:
                    mixer.OutputSize(first->Bounds(), second->Bounds());
                    mixer.Mix(first.get(), second.get(), first.get());
                    break;
                case F0R_PLUGIN_TYPE_SOURCE:
                    if (instance->Prepare(size.width, size.height, 0)) {
                        instance->Run(time, nullptr, 0);
                        instance->Frames().GiveFrame(host.bits, host.bytesPerRow);
                    }
                    break;
                default:
                    if (instance->Prepare(size.width, size.height, 1)) {
                        instance->Frames().TakeFrame(host.bits, host.bytesPerRow, 0);
                        instance->Run(time, host.bits, host.bytesPerRow);
                    }
                    break;
                }
            }
        }
    }
    std::fprintf(progress, "done\n");
    std::fflush(progress);
    return 0;
}

std::string last_line(const std::string& path, const char* prefix)
{
    std::ifstream file(path);
    std::string line, found;
    while (std::getline(file, line))
        if (line.rfind(prefix, 0) == 0)
            found = line.substr(std::strlen(prefix));
    return found;
}

std::string first_match(const std::string& path, const char* needle)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
        if (line.find(needle) != std::string::npos)
            return line;
    return "";
}

// What the report says about where it happened: the function of the first
// stack frame in the effect's own library.
std::string crash_site(const std::string& path, const std::string& library)
{
    const std::string leaf = library.substr(library.rfind('/') + 1);
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.find(leaf) == std::string::npos || line.find(" in ") == std::string::npos)
            continue;
        const size_t in = line.find(" in ") + 4;
        size_t end = line.find(" (", in);
        end = std::min(end, line.find(" /", in));
        return line.substr(in, end - in);
    }
    return "";
}

std::string last_said(const std::string& path)
{
    std::ifstream file(path);
    std::string line, said;
    while (std::getline(file, line))
        if (!line.empty() && line.rfind("step ", 0) != 0)
            said = line;
    return said;
}

std::string trimmed_report(const std::string& line)
{
    std::string text = line;
    const size_t error = text.find("AddressSanitizer: ");
    if (error != std::string::npos)
        text = text.substr(error + 18);
    const size_t on = text.find(" on ");
    if (on != std::string::npos)
        text = text.substr(0, on);
    return text;
}

// Runs one effect at one size in a child process; "" when it passes.
std::string run_pass(const Frei0rEffectInfo& info, Size size, GuardSide side, std::string* note)
{
    char logPath[] = "/tmp/frei0r-sweep-XXXXXX";
    const int logFd = mkstemp(logPath);
    if (logFd < 0)
        return "could not make a log file";
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(logFd, 2);
        FILE* progress = fdopen(dup(logFd), "w");
        _exit(sweep_effect(info, size, side, progress));
    }
    close(logFd);
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    bool timedOut = false;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(kTimeoutS)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string step = last_line(logPath, "step ");
    const std::string where = side == GuardSide::kBefore ? " (guard before the frames)" : "";
    std::string finding;
    const std::string report = first_match(logPath, "ERROR: AddressSanitizer");
    const std::string undefined = first_match(logPath, "runtime error: ");
    if (timedOut) {
        finding = "no frame within " + std::to_string(kTimeoutS) + " s at " + step;
    } else if (!report.empty()) {
        const std::string site = crash_site(logPath, info.path);
        std::string access = first_match(logPath, "The signal is caused by a ");
        if (!access.empty()) {
            const size_t word = access.find("by a ") + 5;
            access = " " + access.substr(word, access.find(' ', word) - word);
        }
        finding = trimmed_report(report) + access + (site.empty() ? "" : " in " + site) + " at " +
                  step + where;
    } else if (!undefined.empty()) {
        // Our own code finding its objects overwritten: the effect wrote
        // into memory that is not its own.
        finding = "overwrites memory that is not its own (" +
                  undefined.substr(undefined.find("runtime error: ") + 15, 60) + ") at " + step +
                  where;
    } else if (WIFSIGNALED(status)) {
        finding = std::string(strsignal(WTERMSIG(status))) + " at " + step + where;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
        *note = "f0r_construct gives no instance at 640x480";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        finding = "exits with status " + std::to_string(WEXITSTATUS(status)) + " (\"" +
                  last_said(logPath) + "\") at " + step;
    }
    const std::string refused = first_match(logPath, "f0r_construct gave no instance for");
    if (finding.empty() && note->empty() && !refused.empty())
        *note = "gives no instance at " + std::to_string(size.width) + "x" +
                std::to_string(size.height);
    if (gKeepLogs)
        std::fprintf(stderr, "%s %dx%d: %s\n", info.name.c_str(), int(size.width), int(size.height),
                     logPath);
    else
        unlink(logPath);
    return finding;
}

const char* kind_of(int32 type)
{
    switch (type) {
    case F0R_PLUGIN_TYPE_SOURCE:
        return "source";
    case F0R_PLUGIN_TYPE_MIXER2:
        return "mixer";
    }
    return "filter";
}

const char* model_of(int32 model)
{
    switch (model) {
    case F0R_COLOR_MODEL_BGRA8888:
        return "BGRA8888";
    case F0R_COLOR_MODEL_RGBA8888:
        return "RGBA8888";
    }
    return "PACKED32";
}

} // namespace

int main(int argc, char** argv)
{
    std::set<std::string> only;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only.insert(argv[++i]);
        else if (std::strcmp(argv[i], "--keep-logs") == 0)
            gKeepLogs = true;
    }

    const std::vector<Frei0rEffectInfo> effects =
        Frei0rCatalogue::Scan(Frei0rCatalogue::SearchPath(), true);
    std::printf("| Effect | Library | Kind | Colour model | Result |\n");
    std::printf("|---|---|---|---|---|\n");
    int passed = 0, failed = 0;
    for (const Frei0rEffectInfo& info : effects) {
        if (!only.empty() && only.count(info.name) == 0)
            continue;
        std::string finding, notes;
        auto add = [](std::string& list, const std::string& text) {
            if (!text.empty())
                list += (list.empty() ? "" : "; ") + text;
        };
        for (int pass = 0; pass <= int(std::size(kSizes)); pass++) {
            const bool before = pass == int(std::size(kSizes));
            const Size size = before ? Size{320, 240} : kSizes[pass];
            std::string note;
            const std::string found =
                run_pass(info, size, before ? GuardSide::kBefore : GuardSide::kAfter, &note);
            const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
            add(finding, found.empty() ? "" : at + ": " + found);
            add(notes, note);
        }
        const std::string& note = notes;
        const std::string leaf = info.path.substr(info.path.rfind('/') + 1);
        const std::string result = !finding.empty() ? "**fails**: " + finding
                                   : note.empty()   ? "passes"
                                                    : "passes; " + note;
        (finding.empty() ? passed : failed)++;
        std::printf("| %s | %s | %s | %s | %s |\n", info.name.c_str(), leaf.c_str(),
                    kind_of(info.type), model_of(info.colourModel), result.c_str());
        std::fflush(stdout);
    }
    std::printf("\n%d passed, %d failed\n", passed, failed);
    return 0;
}
