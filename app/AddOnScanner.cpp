/*
 * Reads the plug-in table of each library in a child process and turns what the child wrote into a
 * Report. Scan hands the paths to BChildTasks. In the child, read_table loads the library, calls
 * get_plugins, walks the table and writes stage bytes followed by one result. In the parent,
 * decode works from the collected bytes and from how the child ended. The put_ functions and
 * Reader have to agree on the layout byte for byte. A child that dies early has still left its
 * last stage byte, from which decode tells where it happened.
 */
#include "AddOnScanner.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include <ChildTasks.h>
#include <FaultGuard.h>
#include <TCPlugin.h>
#include <image.h>

#include "FaultText.h"

namespace
{

// What a child writes back: a byte for each stage it enters, then one
// result. Numbers are 32-bit, in the machine's order (parent and child are
// the same program).
enum : char {
    // Stage and result letters must all differ: decode skips leading stage letters and takes the
    // first other byte as the result's kind.
    kStageLoading = 'L',
    kStageAsking = 'G',
    kStageReading = 'R',
    kResultNotLoadable = 'F',
    kResultNoEntryPoint = 'N',
    kResultFault = 'C',
    kResultUnsound = 'U',
    kResultTable = 'T',
};

// Enough for the largest sound table, names and all.
const size_t kOutputLimit =
    4 + AddOnScanner::kMaxDescriptors * (8 + AddOnScanner::kMaxNameBytes) + 64;

const int32 kMostChildrenAtOnce = 8;

void put_number(std::string& out, uint32 number)
{
    out.append(reinterpret_cast<const char*>(&number), sizeof(number));
}

// The length goes first, so the text needs no terminator: "OK" becomes six bytes, four for the
// number 2 and two for the letters.
void put_text(std::string& out, const std::string& text)
{
    put_number(out, uint32(text.size()));
    out.append(text);
}

// Written before the stage begins and not gathered with the result, so that the parent knows the
// stage even when the child dies in it.
void send_stage(char stage)
{
    BChildTasks::Write(&stage, 1);
}

// An empty text still writes its length, so such a result is five bytes long.
void send_result(char kind, const std::string& text)
{
    std::string out(1, kind);
    put_text(out, text);
    BChildTasks::Write(out.data(), out.size());
}

// UTF-8 without control characters (nor overlong forms, surrogates or
// code points past the last).
bool is_text(const std::string& name)
{
    // The least code point that needs 0, 1, 2 or 3 following bytes; a smaller one is overlong. C0
    // 80 gives code 0, below 0x80, and is refused.
    static const uint32 kLeast[4] = {0, 0x80, 0x800, 0x10000};
    size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        size_t follow;
        uint32 code;
        if (lead < 0x80) {
            follow = 0;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            follow = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            follow = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            follow = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        // The bytes left include the lead, so there must be at least follow + 1. This also keeps
        // the loop below inside the string when a sequence is cut off at the end.
        if (name.size() - i <= follow)
            return false;
        for (size_t k = 1; k <= follow; k++) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits. For E2 82 AC the code goes from 2 to 0x82 to
            // 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        if (code < kLeast[follow] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        // Control characters are those below 0x20 and those from 0x7F to 0x9F; the second range
        // takes two bytes from 0x80 on, so it is tested on the code and not on single bytes.
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            return false;
        i += follow + 1;
    }
    return true;
}

// Where a walk of a table got to, kept outside the guarded call so that it
// survives a fault.
struct TableWalk {
    tc_plugin** table = nullptr;
    int32 position = 0;
    const char* part = "the table";
    std::vector<AddOnScanner::Descriptor> descriptors;
    // Stays empty while no flaw is found; read_table takes a text here as the reason to refuse the
    // whole table.
    std::string unsound;

    // Written before the read it announces, which the compiler would
    // otherwise be free to do first.
    void Reading(int32 at, const char* what)
    {
        position = at;
        part = what;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
};

// Runs under call_guarded, with its state in the TableWalk behind data. It ends at the null
// pointer, at the first flaw, which it puts in unsound, or by a fault, after which position and
// part name the read that was under way.
void walk_table(void* data)
{
    auto* walk = static_cast<TableWalk*>(data);
    for (int32 i = 0;; i++) {
        // Tested before the entry is read, so a table without an end is not followed past index
        // 4095.
        if (i == AddOnScanner::kMaxDescriptors) {
            walk->unsound = "its table has more than " +
                            std::to_string(AddOnScanner::kMaxDescriptors) +
                            " descriptors, or no end";
            return;
        }
        walk->Reading(i, "the table");
        const tc_plugin* descriptor = walk->table[i];
        if (descriptor == nullptr)
            return;
        walk->Reading(i, "the descriptor");
        const int32 type = descriptor->type;
        const char* name = descriptor->name;
        // A descriptor of an unknown type, or one without a name, is still added, with an empty
        // name, so that indexes in descriptors match positions in the library's table.
        AddOnScanner::Descriptor found{type, ""};
        if (type >= TC_SOURCE_PLUGIN && type <= TC_OUTPUT_PLUGIN && name != nullptr) {
            walk->Reading(i, "the name");
            int32 length = 0;
            // Stops at 256 at the latest. A name of 255 bytes ends with length 255 and passes; 256
            // means that no terminator was found in time.
            while (length <= AddOnScanner::kMaxNameBytes && name[length] != '\0')
                length++;
            if (length > AddOnScanner::kMaxNameBytes) {
                walk->unsound = "the name at position " + std::to_string(i) + " is longer than " +
                                std::to_string(AddOnScanner::kMaxNameBytes) + " bytes";
                return;
            }
            found.name.assign(name, size_t(length));
            if (!is_text(found.name)) {
                walk->unsound = "the name at position " + std::to_string(i) + " is not text";
                return;
            }
        }
        walk->descriptors.push_back(std::move(found));
    }
}

// Carries the arguments into the guarded function and its results out, since that function gets a
// single void pointer. The image starts out negative, which read_table takes as not loaded.
struct Loading {
    explicit Loading(const char* path) : path(path) {}
    const char* path;
    image_id image = -1;
    std::string loaderError;
};

struct Asking {
    get_plugins_func entry;
    tc_plugin** table = nullptr;
};

// In the child: everything that runs the library's code runs guarded, so
// that its faults are reported with what they were.
void read_table(int32 index, void* data)
{
    const auto& paths = *static_cast<const std::vector<std::string>*>(data);
    fault_info fault;

    send_stage(kStageLoading);
    Loading loading(paths[size_t(index)].c_str());
    // A status other than B_OK means that the call did not complete, and fault then describes why.
    // This is kept apart from a load that returned normally but refused the file, which shows as a
    // negative image.
    if (call_guarded(
            [](void* data) {
                auto* loading = static_cast<Loading*>(data);
                loading->image = load_add_on(loading->path);
                // The loader's reason is fetched right after the failed load, before other calls
                // are made.
                if (loading->image < 0)
                    loading->loaderError = load_add_on_error();
            },
            &loading, &fault) != B_OK) {
        send_result(kResultFault, describe_fault(fault));
        return;
    }
    if (loading.image < 0) {
        send_result(kResultNotLoadable, loading.loaderError);
        return;
    }
    void* symbol = nullptr;
    if (get_image_symbol(loading.image, "get_plugins", B_SYMBOL_TYPE_TEXT, &symbol) != B_OK) {
        send_result(kResultNoEntryPoint, "");
        return;
    }

    send_stage(kStageAsking);
    Asking asking{reinterpret_cast<get_plugins_func>(symbol)};
    if (call_guarded(
            [](void* data) {
                auto* asking = static_cast<Asking*>(data);
                asking->table = asking->entry();
            },
            &asking, &fault) != B_OK) {
        send_result(kResultFault, describe_fault(fault));
        return;
    }

    send_stage(kStageReading);
    TableWalk walk;
    walk.table = asking.table;
    // A null table is not walked and not refused: it is sent as a sound table with a count of 0.
    if (walk.table != nullptr && call_guarded(walk_table, &walk, &fault) != B_OK) {
        send_result(kResultUnsound, std::string(walk.part) + " at position " +
                                        std::to_string(walk.position) + " cannot be read");
        return;
    }
    if (!walk.unsound.empty()) {
        send_result(kResultUnsound, walk.unsound);
        return;
    }
    // Layout: the kind, the count, then for each descriptor its type, the length of its name and
    // the name. The type is sent as unsigned and cast back by decode, so negative values survive.
    std::string out(1, kResultTable);
    put_number(out, uint32(walk.descriptors.size()));
    for (const AddOnScanner::Descriptor& descriptor : walk.descriptors) {
        put_number(out, uint32(descriptor.type));
        put_text(out, descriptor.name);
    }
    BChildTasks::Write(out.data(), out.size());
}

// Takes numbers and texts from the child's output in the order they were written. Each method
// returns false when too few bytes are left. It keeps a reference, so the string must outlive it.
class Reader
{
public:
    explicit Reader(const std::string& bytes) : fBytes(bytes) {}

    bool Byte(char* byte)
    {
        if (fAt >= fBytes.size())
            return false;
        *byte = fBytes[fAt++];
        return true;
    }
    bool Number(uint32* number)
    {
        // fAt does not pass the end, so the subtraction cannot wrap. Comparing what is left,
        // rather than adding to fAt, also keeps a huge length in Text from overflowing.
        if (fBytes.size() - fAt < sizeof(*number))
            return false;
        // Copied rather than read through a pointer, because a number after a stage byte or a name
        // may lie at an unaligned address.
        std::memcpy(number, fBytes.data() + fAt, sizeof(*number));
        fAt += sizeof(*number);
        return true;
    }
    bool Text(std::string* text)
    {
        uint32 size;
        if (!Number(&size) || fBytes.size() - fAt < size)
            return false;
        text->assign(fBytes, fAt, size);
        fAt += size;
        return true;
    }

private:
    const std::string& fBytes;
    size_t fAt = 0;
};

const char* stage_text(char stage)
{
    switch (stage) {
    case kStageLoading:
        return "while it was loaded";
    case kStageAsking:
        return "in get_plugins";
    case kStageReading:
        return "while its table was read";
    default:
        return "before it was loaded";
    }
}

// The result the child wrote is preferred; how the child ended is the explanation when there is no
// usable result. The outcome is kLeftOut from the start, so cases that set only why report a
// failure.
AddOnScanner::Report decode(const BChildTasks::Result& result, bigtime_t timeLimitUs)
{
    AddOnScanner::Report report;
    Reader reader(result.output);
    char stage = 0;
    char kind = 0;
    // Ends at the first byte that is not a stage. If the output stops before that, kind still
    // holds the last stage, or 0 for no output, matches no case below, and the child's ending
    // decides.
    while (reader.Byte(&kind) &&
           (kind == kStageLoading || kind == kStageAsking || kind == kStageReading))
        stage = kind;

    std::string text;
    switch (kind) {
    case kResultNotLoadable:
        report.outcome = AddOnScanner::Report::kNotLoadable;
        reader.Text(&report.why);
        return report;
    case kResultNoEntryPoint:
        report.outcome = AddOnScanner::Report::kNoEntryPoint;
        return report;
    // After L, G and C, for example, the report reads "it failed in get_plugins: " and the fault's
    // text.
    case kResultFault:
        reader.Text(&text);
        report.why = std::string("it failed ") + stage_text(stage) + ": " + text;
        return report;
    case kResultUnsound:
        reader.Text(&report.why);
        return report;
    case kResultTable: {
        uint32 count = 0;
        // The count is checked before the loop, so a damaged one cannot make it run long.
        bool whole = reader.Number(&count) && count <= uint32(AddOnScanner::kMaxDescriptors);
        for (uint32 i = 0; whole && i < count; i++) {
            uint32 type = 0;
            AddOnScanner::Descriptor descriptor;
            whole = reader.Number(&type) && reader.Text(&descriptor.name);
            descriptor.type = int32(type);
            report.table.push_back(std::move(descriptor));
        }
        // Even a complete table is accepted only from a child that finished. Otherwise the table
        // is dropped and the ending gives the reason.
        if (whole && result.ending == BChildTasks::Result::kFinished) {
            report.outcome = AddOnScanner::Report::kTable;
            return report;
        }
        report.table.clear();
        break;
    }
    }

    switch (result.ending) {
    case BChildTasks::Result::kTimedOut:
        report.why = std::string("it did not finish within ") + std::to_string(timeLimitUs / 1000) +
                     " ms " + stage_text(stage);
        break;
    case BChildTasks::Result::kKilled:
        report.why = std::string("it crashed ") + stage_text(stage) + " (" +
                     signal_description(result.code) + ")";
        break;
    case BChildTasks::Result::kExitCalled:
        report.why = std::string("it ended the process ") + stage_text(stage) + " (exit)";
        break;
    case BChildTasks::Result::kExited:
        report.why = std::string("it ended the process ") + stage_text(stage) + " (status " +
                     std::to_string(result.code) + ")";
        break;
    case BChildTasks::Result::kNotStarted:
        report.why = "no process could be started to read it";
        break;
    case BChildTasks::Result::kFinished:
        report.why = result.outputCut ? "its table is too large" : "its table could not be read";
        break;
    }
    return report;
}

} // namespace

AddOnScanner::AddOnScanner(bigtime_t timeLimitUs) : fTimeLimitUs(timeLimitUs) {}

void AddOnScanner::Scan(const std::vector<std::string>& paths, const report_func& done) const
{
    // hardware_concurrency may return 0 when the number is unknown, which becomes 1 here; 16
    // becomes 8.
    const int32 parallel =
        std::clamp<int32>(int32(std::thread::hardware_concurrency()), 1, kMostChildrenAtOnce);
    // The limit comes to 4096 * 263 + 68 = 1077316 bytes. Of the 68, a table uses 8: three stage
    // bytes, the kind and the count.
    BChildTasks tasks(parallel, fTimeLimitUs, kOutputLimit);
    // The cast is there because the argument is a void pointer; read_table makes it const again
    // and does not change the list. The index means the same path in the child and in the parent.
    tasks.Run(int32(paths.size()), read_table, const_cast<std::vector<std::string>*>(&paths),
              [&](int32 index, BChildTasks::Result& result) {
                  Report report = decode(result, fTimeLimitUs);
                  return done(paths[size_t(index)], report);
              });
}
