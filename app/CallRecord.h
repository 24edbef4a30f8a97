#pragma once
// The record of calls in progress: a file in the configuration folder,
// mapped into memory, with a line for each live instance saying which
// plug-in it is, how many calls into it are under way and which slot was
// entered last. A call costs two memory writes to it; if the program dies in
// the middle of one, the file still says inside which plug-in, and the next
// start reads what dead programs left behind and leaves those plug-ins out.
//
// A source's run is not counted: it is under way for as long as the source
// plays, so dying during it says nothing about the source.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <SupportDefs.h>

#include "PluginSlot.h"

class BMappedRecord;
class PluginSite;
struct CallRecordLine;

class CallRecord
{
public:
    struct Culprit {
        std::string library;
        int32 index;
        std::string name;
        PluginSlot slot;
    };

    static constexpr int32 kLines = 256;

    // A record of its own in folder; with no folder, or none that takes it,
    // calls go unrecorded.
    explicit CallRecord(const std::string& folder);
    // Removes the file: a program that ends normally leaves nothing behind.
    ~CallRecord();

    // A line for the site's instance, or null when every line is taken.
    CallRecordLine* Take(const PluginSite& site);
    // The instance is gone.
    void Give(CallRecordLine* line);

    // Around each call; a null line is not recorded.
    static void Enter(CallRecordLine* line, PluginSlot slot);
    static void Leave(CallRecordLine* line);

    // The plug-ins inside which programs died, from the records they left
    // in folder, which are removed once read.
    static std::vector<Culprit> LeftBehind(const std::string& folder);

private:
    std::unique_ptr<BMappedRecord> fFile;
    CallRecordLine* fLines = nullptr;
    std::mutex fLock;
};
