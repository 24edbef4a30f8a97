#pragma once
// The looper that knows the plug-in libraries: it catalogues the add-ons
// directory once, loads a library for its first instance and unloads it with
// its last, creates instances, installs them in the GraphicsPipeline, hands
// sources to their SourceThreads and finishes instances on unload.

#include <List.h>
#include <Looper.h>
#include <Messenger.h>
#include <OS.h>
#include <String.h>
#include <TCPlugin.h>
#include <image.h>

#include "NoticeQueue.h"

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
    };

    // Takes over pipeline. The scan runs here, on the constructing thread.
    // addOnDirectory null means "add-ons" beside the executable; application
    // null means 'pild' goes to the application object.
    PluginManager(int32 sourceThread0, int32 sourceThread1, BMessenger* pipeline,
                  const char* addOnDirectory = nullptr, BLooper* application = nullptr);
    // Frees the manager's own bookkeeping; instances still alive are not
    // freed and their libraries stay loaded, as the process is ending.
    ~PluginManager() override;

    void MessageReceived(BMessage* message) override;

    void ScanPlugins();
    void DiscoverPlugins(tc_plugin** plugins, const char* leaf);
    status_t LoadPlugin(const char* name, int32 index, void* argument, void** outInstance);
    bool IsLoaded(const char* name) const;
    status_t InstantiatePlugin(const char* name, tc_plugin* descriptor, void* argument,
                               void** outInstance);
    void UnloadPlugin(void* instance);

    BString addOnDirectory;
    BMessenger* pipelineMessenger;
    BMessenger* outputMessenger;
    thread_id sourceThreadIds[2];
    BMessage* sourceCatalogue;
    BMessage* mixerCatalogue;
    BMessage* filterCatalogue;
    BMessage* outputCatalogue;
    BList libraries;
    BList instances;

private:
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
};
