#pragma once
// The looper that knows the plug-in libraries: it catalogues the add-ons
// directory once, loads a library for its first instance and unloads it with
// its last, creates instances, installs them in the GraphicsPipeline, hands
// sources to their SourceThreads and finishes instances on unload.
//
// Every call it makes into a plug-in is guarded, on a lane it waits for. A
// plug-in that faulted, threw or hung (here or anywhere else: each instance's
// PluginSite reports to this looper) is put in quarantine, which is kept in
// the configuration folder, left out of the catalogue from the next scan on
// and named to the application, which takes it out of its slot. An instance
// out of use is never called again nor freed, and its library stays loaded.

#include <List.h>
#include <Looper.h>
#include <Messenger.h>
#include <OS.h>
#include <String.h>
#include <TCPlugin.h>
#include <image.h>

#include <memory>
#include <string>
#include <vector>

#include "AddOnScanner.h"
#include "CallRecord.h"
#include "NoticeQueue.h"
#include "PluginLane.h"
#include "Quarantine.h"

class BMessage;

class PluginManager : public BLooper {
public:
    struct LoadedAddOn {
        char* name;
        int32 refCount;
        image_id image;
    };

    struct PluginInstance {
        char* addOnName;
        void* plugin;
        int32 type;
        // The source slot, or for the others the "which" sent to the pipeline.
        int32 slot;
        // A source's preview window, which its frames must outlive.
        BMessenger preview;
        PluginSite* site;
    };

    // Takes over pipeline. The scan runs here, on the constructing thread.
    // addOnDirectory null means "add-ons" beside the executable; application
    // null means 'pild' goes to the application object. configFolder holds
    // the quarantine and the record of calls in progress; null means nothing
    // is remembered between runs.
    PluginManager(int32 sourceThread0, int32 sourceThread1, BMessenger* pipeline,
                  const char* addOnDirectory = nullptr, BLooper* application = nullptr,
                  const char* configFolder = nullptr);
    // Frees the manager's own bookkeeping; instances still alive are not
    // freed and their libraries stay loaded, as the process is ending.
    ~PluginManager() override;

    void MessageReceived(BMessage* message) override;

    // Each library's table is read in a child process of its own, which
    // is given this long. A sound table takes well under a second (the frei0r
    // add-on opens some 130 libraries in 0.1 s), but a machine busy with other
    // work starved that child past two seconds and the whole add-on was left
    // out. A library that hangs holds a start up this long, the others
    // being read meanwhile.
    static constexpr bigtime_t kScanTimeLimitUs = 5000000;

    void ScanPlugins();
    void DiscoverPlugins(tc_plugin** plugins, const char* leaf);
    status_t LoadPlugin(const char* name, int32 index, void* argument, void** outInstance);
    bool IsLoaded(const char* name) const;
    void UnloadPlugin(void* instance);

    BString addOnDirectory;
    BMessenger* pipelineMessenger;
    BMessenger* outputMessenger;
    thread_id sourceThreadIds[2];
    BMessage* sourceCatalogue;
    BMessage* mixerCatalogue;
    BMessage* filterCatalogue;
    BMessage* outputCatalogue;
    // The plug-ins left out: "name" (library), "desc", "index", "why".
    BMessage* leftOutCatalogue;
    BList libraries;
    BList instances;

private:
    void PluginFailed(BMessage* message);
    void BringBack(BMessage* message);
    void Quarantined(const PluginSite& site, const std::string& why);
    void TellApplication(const BMessage& notice);
    // A plug-in call made guarded on the lane; false when it failed or hung.
    template <typename F> bool Call(PluginSite* site, PluginSlot slot, F call);
    void DiscoverTable(const std::vector<AddOnScanner::Descriptor>& table, const char* leaf);
    void LoadRequested(BMessage* message);
    void UnloadRequested(BMessage* message);
    // Finishes a live instance: exit (only if it was handed to its thread)
    // and free, then the record and perhaps the library.
    void Finish(PluginInstance* record, bool handedOver);
    void DropFromPipeline(void* plugin, int32 type);
    PluginInstance* FindInstance(void* plugin) const;
    bool SlotTaken(int32 type, int32 slot) const;
    int32 LiveFilters() const;
    void ReplyCatalogue(BMessage* message);
    void AttachDefaultOutput(BMessage* message);
    LoadedAddOn* FindAddOn(const char* name) const;

    BLooper* fApplication;
    NoticeQueue fNotices;
    // Each sound library's table as the scan found it, by file name.
    std::vector<std::pair<std::string, std::vector<AddOnScanner::Descriptor>>> fTables;
    std::string fConfigFolder;
    Quarantine fQuarantine;
    CallRecord fCallRecord;
    PluginLane fLane;
};
