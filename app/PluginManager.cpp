#include "PluginManager.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <Application.h>
#include <Directory.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>
#include <RetiredFrames.h>
#include <TCMessages.h>

#include "DefaultOutput.h"
#include "SourceSlot.h"
#include "SourceThread.h"

namespace {

char* copy_name(const char* name)
{
    size_t length = strlen(name);
    char* copy = new char[length + 1];
    memcpy(copy, name, length + 1);
    return copy;
}

BString default_add_on_directory()
{
    app_info info;
    BEntry executable;
    BEntry parent;
    BPath path;
    if (be_app != nullptr && be_app->GetAppInfo(&info) == B_OK &&
        executable.SetTo(&info.ref) == B_OK && executable.GetParent(&parent) == B_OK &&
        parent.GetPath(&path) == B_OK && path.Append("add-ons") == B_OK)
        return BString(path.Path());

    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return BString((self.parent_path() / "add-ons").c_str());
}

void delete_record(void* plugin, int32 type)
{
    switch (type) {
    case TC_SOURCE_PLUGIN:
        delete static_cast<tc_source_plugin*>(plugin);
        break;
    case TC_MIXER_PLUGIN:
        delete static_cast<tc_mixer_plugin*>(plugin);
        break;
    case TC_FILTER_PLUGIN:
        delete static_cast<tc_filter_plugin*>(plugin);
        break;
    case TC_OUTPUT_PLUGIN:
        delete static_cast<tc_output_plugin*>(plugin);
        break;
    }
}

} // namespace

PluginManager::PluginManager(int32 sourceThread0, int32 sourceThread1, BMessenger* pipeline,
                             const char* addOnDirectory, BLooper* application)
    : BLooper("Plugin Manager", B_NORMAL_PRIORITY, 100), pipelineMessenger(pipeline),
      outputMessenger(nullptr), sourceThreadIds{sourceThread0, sourceThread1},
      sourceCatalogue(new BMessage()), mixerCatalogue(new BMessage()),
      filterCatalogue(new BMessage()), outputCatalogue(new BMessage()), libraries(10),
      instances(20), fApplication(application), fNotices(this)
{
    if (addOnDirectory != nullptr)
        this->addOnDirectory = addOnDirectory;
    else
        this->addOnDirectory = default_add_on_directory();
    ScanPlugins();
    outputMessenger = nullptr;
}

PluginManager::~PluginManager()
{
    delete sourceCatalogue;
    delete mixerCatalogue;
    delete filterCatalogue;
    delete outputCatalogue;
    delete pipelineMessenger;
    delete outputMessenger;
    for (int32 i = 0; i < libraries.CountItems(); i++) {
        auto* addOn = static_cast<LoadedAddOn*>(libraries.ItemAt(i));
        delete[] addOn->name;
        delete addOn;
    }
    for (int32 i = 0; i < instances.CountItems(); i++) {
        auto* instance = static_cast<PluginInstance*>(instances.ItemAt(i));
        delete[] instance->addOnName;
        delete instance;
    }
}

void PluginManager::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case TC_GET_ALL_PLUGINS:
        ReplyCatalogue(message);
        break;
    case TC_LOAD_PLUGIN:
        LoadRequested(message);
        break;
    case TC_UNLOAD_PLUGIN:
        UnloadRequested(message);
        break;
    case TC_SET_DEFAULT_OUTPUT:
        AttachDefaultOutput(message);
        break;
    case NoticeQueue::kRetry:
        fNotices.Retry();
        break;
    default:
        BLooper::MessageReceived(message);
    }
}

void PluginManager::ScanPlugins()
{
    BDirectory directory(addOnDirectory.String());
    if (directory.InitCheck() != B_OK) {
        printf("ScanPlugins(): The addon directory object is Bad!\n");
        return;
    }

    status_t status = B_OK;
    BEntry entry;
    while (status == B_OK) {
        if (directory.GetNextEntry(&entry, true) != B_OK)
            break;
        BPath path;
        if (entry.GetPath(&path) != B_OK) {
            printf("ScanPlugins(): entry.GetPath failed\n");
            continue;
        }
        image_id image = load_add_on(path.Path());
        if (image < 0) {
            printf("ScanPlugins(): load_add_on( %s ) failed\n", path.Path());
            continue;
        }
        void* symbol = nullptr;
        status = get_image_symbol(image, "get_plugins", B_SYMBOL_TYPE_TEXT, &symbol);
        if (status != B_OK)
            printf("ScanPlugins(): get_image_symbol() failed\n");
        else
            DiscoverPlugins(reinterpret_cast<get_plugins_func>(symbol)(), path.Leaf());
        unload_add_on(image);
    }
}

void PluginManager::DiscoverPlugins(tc_plugin** plugins, const char* leaf)
{
    if (plugins == nullptr)
        return;
    for (int32 index = 0; plugins[index] != nullptr; index++) {
        const tc_plugin* plugin = plugins[index];
        BMessage* catalogue;
        switch (plugin->type) {
        case TC_SOURCE_PLUGIN:
            catalogue = sourceCatalogue;
            break;
        case TC_MIXER_PLUGIN:
            catalogue = mixerCatalogue;
            break;
        case TC_FILTER_PLUGIN:
            catalogue = filterCatalogue;
            break;
        case TC_OUTPUT_PLUGIN:
            catalogue = outputCatalogue;
            break;
        default:
            continue;
        }
        catalogue->AddString("name", leaf);
        catalogue->AddString("desc", plugin->name != nullptr ? plugin->name : "");
        catalogue->AddInt32("index", index);
    }
}

PluginManager::LoadedAddOn* PluginManager::FindAddOn(const char* name) const
{
    for (int32 i = 0; i < libraries.CountItems(); i++) {
        auto* addOn = static_cast<LoadedAddOn*>(libraries.ItemAt(i));
        if (strcmp(addOn->name, name) == 0)
            return addOn;
    }
    return nullptr;
}

bool PluginManager::IsLoaded(const char* name) const
{
    return FindAddOn(name) != nullptr;
}

status_t PluginManager::LoadPlugin(const char* name, int32 index, void* argument,
                                   void** outInstance)
{
    if (!IsLoaded(name)) {
        BString path(addOnDirectory);
        path << "/" << name;
        image_id image = load_add_on(path.String());
        if (image < 0) {
            printf("LoadPlugin(): load_add_on( %s ) failed\n", path.String());
            // The line above says which library; this one says why.
            printf("LoadPlugin(): %s\n", load_add_on_error());
            return image;
        }
        libraries.AddItem(new LoadedAddOn{copy_name(name), 0, image});
    }
    LoadedAddOn* addOn = FindAddOn(name);

    void* symbol = nullptr;
    status_t status = get_image_symbol(addOn->image, "get_plugins", B_SYMBOL_TYPE_TEXT, &symbol);
    if (status != B_OK)
        return status;

    // The catalogue's index is trusted only as far as the table reaches: a
    // library replaced since the scan may have a shorter one.
    tc_plugin** plugins = reinterpret_cast<get_plugins_func>(symbol)();
    tc_plugin* descriptor = nullptr;
    for (int32 i = 0; plugins != nullptr && index >= 0 && plugins[i] != nullptr; i++) {
        if (i == index) {
            descriptor = plugins[i];
            break;
        }
    }

    status = InstantiatePlugin(name, descriptor, argument, outInstance);
    if (status == B_OK)
        addOn->refCount++;
    return status;
}

status_t PluginManager::InstantiatePlugin(const char* name, tc_plugin* descriptor,
                                          void* argument, void** outInstance)
{
    if (descriptor == nullptr)
        return B_ERROR;
    *outInstance = descriptor->instantiate(argument);
    if (*outInstance == nullptr)
        return B_ERROR;
    instances.AddItem(new PluginInstance{copy_name(name), *outInstance, 0, -1, BMessenger()});
    return B_OK;
}

void PluginManager::UnloadPlugin(void* instance)
{
    PluginInstance* record = nullptr;
    for (int32 i = 0; i < instances.CountItems(); i++) {
        auto* candidate = static_cast<PluginInstance*>(instances.ItemAt(i));
        if (candidate->plugin == instance) {
            record = candidate;
            break;
        }
    }
    if (record == nullptr)
        return;
    instances.RemoveItem(record);

    if (LoadedAddOn* addOn = FindAddOn(record->addOnName); addOn != nullptr) {
        if (--addOn->refCount <= 0) {
            libraries.RemoveItem(addOn);
            unload_add_on(addOn->image);
            delete[] addOn->name;
            delete addOn;
        }
    }
    delete[] record->addOnName;
    delete record;
}

PluginManager::PluginInstance* PluginManager::FindInstance(void* plugin) const
{
    for (int32 i = 0; i < instances.CountItems(); i++) {
        auto* record = static_cast<PluginInstance*>(instances.ItemAt(i));
        if (record->plugin == plugin)
            return record;
    }
    return nullptr;
}

bool PluginManager::SlotTaken(int32 type, int32 slot) const
{
    if (type == TC_FILTER_PLUGIN)
        return false;
    for (int32 i = 0; i < instances.CountItems(); i++) {
        auto* record = static_cast<PluginInstance*>(instances.ItemAt(i));
        if (record->type == type && (type != TC_SOURCE_PLUGIN || record->slot == slot))
            return true;
    }
    return false;
}

int32 PluginManager::LiveFilters() const
{
    int32 count = 0;
    for (int32 i = 0; i < instances.CountItems(); i++)
        count += static_cast<PluginInstance*>(instances.ItemAt(i))->type == TC_FILTER_PLUGIN;
    return count;
}

void PluginManager::LoadRequested(BMessage* message)
{
    const char* name;
    int32 index;
    int32 type;
    if (message->FindString("name", &name) != B_OK || message->FindInt32("index", &index) != B_OK ||
        message->FindInt32("type", &type) != B_OK)
        return;

    int32 which = -1;
    uint32 installCode;
    void* window = nullptr;
    switch (type) {
    case TC_SOURCE_PLUGIN:
        if (message->FindInt32("which", &which) != B_OK ||
            message->FindPointer("window", &window) != B_OK)
            return;
        which = slot_of(which);
        installCode = TC_SOURCE_CHANGED;
        break;
    case TC_MIXER_PLUGIN:
        installCode = TC_MIXER_CHANGED;
        break;
    case TC_FILTER_PLUGIN:
        if (message->FindInt32("which", &which) != B_OK)
            return;
        // The row of a new filter joins the end of the list when the load is
        // confirmed, so the filter joins the end of the chain: drops that
        // follow each other faster than their confirmations all carry the
        // same row count, and must not land in front of each other.
        which = LiveFilters();
        installCode = TC_FILTER_ADDED;
        break;
    case TC_OUTPUT_PLUGIN:
        installCode = TC_OUTPUT_CHANGED;
        break;
    default:
        return;
    }
    // A slot holds one instance: a drop that arrives while the slot is still
    // loading or occupied makes none.
    if (SlotTaken(type, which))
        return;

    tc_source_args sourceArgs{nullptr, nullptr, 0};
    void* argument = nullptr;
    if (type == TC_SOURCE_PLUGIN) {
        sourceArgs.pipeline =
            pipelineMessenger != nullptr ? new BMessenger(*pipelineMessenger) : new BMessenger();
        sourceArgs.window = new BMessenger(static_cast<BLooper*>(window));
        sourceArgs.which = which;
        argument = &sourceArgs;
    }
    void* instance = nullptr;
    if (LoadPlugin(name, index, argument, &instance) != B_OK || instance == nullptr) {
        // No instance took the messengers over.
        delete sourceArgs.pipeline;
        delete sourceArgs.window;
        return;
    }
    PluginInstance* record = FindInstance(instance);
    record->type = type;
    record->slot = which;
    if (type == TC_SOURCE_PLUGIN)
        record->preview = BMessenger(static_cast<BLooper*>(window));

    // Waits until the pipeline has the instance, so that everything the
    // user interface shows is installed and can be resolved.
    status_t status = B_ERROR;
    if (pipelineMessenger != nullptr && pipelineMessenger->IsValid()) {
        BMessage install(installCode);
        install.AddPointer("plugin", instance);
        install.AddInt32("which", which);
        BMessage done;
        status =
            pipelineMessenger->SendMessage(&install, &done, B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT);
    }
    const bool installed = status == B_OK;
    if (type == TC_SOURCE_PLUGIN)
        status = SourceThread::HandOver(sourceThreadIds[which],
                                        static_cast<tc_source_plugin*>(instance));
    if (status != B_OK) {
        // Nothing may keep an instance the user interface will never show.
        if (installed)
            DropFromPipeline(instance, type);
        Finish(record, false);
        return;
    }

    message->what = TC_PLUGIN_LOADED;
    message->RemoveName("window");
    message->RemoveName("index");
    message->RemoveName("name");
    // The application may be waiting for this looper (for the catalogue),
    // so the notice is never waited for, and never lost to a full queue.
    BLooper* application = fApplication != nullptr ? fApplication : be_app;
    if (application != nullptr)
        fNotices.Post(BMessenger(application), *message);
}

void PluginManager::DropFromPipeline(void* plugin, int32 type)
{
    if (pipelineMessenger == nullptr || !pipelineMessenger->IsValid())
        return;
    BMessage unload(TC_UNLOAD_PLUGIN);
    unload.AddPointer("plugin", plugin);
    unload.AddInt32("type", type);
    BMessage reply;
    pipelineMessenger->SendMessage(&unload, &reply, B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT);
}

void PluginManager::UnloadRequested(BMessage* message)
{
    if (pipelineMessenger != nullptr && pipelineMessenger->IsValid()) {
        BMessage copy(*message);
        BMessage reply;
        pipelineMessenger->SendMessage(&copy, &reply, B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT);
    }

    void* plugin;
    int32 type;
    if (message->FindPointer("plugin", &plugin) != B_OK || plugin == nullptr ||
        message->FindInt32("type", &type) != B_OK)
        return;
    // Only a live instance of the kind named is finished, once: a second
    // request for one already gone, or one naming a record of another kind,
    // is ignored (an unknown kind keeps its library loaded).
    PluginInstance* record = FindInstance(plugin);
    if (record == nullptr || record->type != type)
        return;
    Finish(record, true);

    if (type == TC_MIXER_PLUGIN && outputMessenger != nullptr) {
        BMessage bars(TC_DRAW);
        bars.AddPointer("bitmap", nullptr);
        outputMessenger->SendMessage(&bars, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
    }
}

void PluginManager::Finish(PluginInstance* record, bool handedOver)
{
    void* plugin = record->plugin;
    switch (record->type) {
    case TC_SOURCE_PLUGIN: {
        auto* source = static_cast<tc_source_plugin*>(plugin);
        // A source whose run never started is not asked to end it.
        if (handedOver) {
            source->exit(source);
            SourceThread::WaitUntilReturned(source);
        }
        // Its run has sent its last 'draw'; once the preview has drawn them
        // all, the frames they name may go with the instance.
        wait_until_drawn(record->preview);
        source->free(source);
        break;
    }
    case TC_MIXER_PLUGIN: {
        auto* mixer = static_cast<tc_mixer_plugin*>(plugin);
        mixer->free(mixer);
        break;
    }
    case TC_FILTER_PLUGIN: {
        auto* filter = static_cast<tc_filter_plugin*>(plugin);
        filter->free(filter);
        break;
    }
    case TC_OUTPUT_PLUGIN: {
        auto* output = static_cast<tc_output_plugin*>(plugin);
        output->free(output);
        break;
    }
    }
    delete_record(plugin, record->type);
    UnloadPlugin(plugin);
}

void PluginManager::ReplyCatalogue(BMessage* message)
{
    BMessage reply(TC_GET_ALL_PLUGINS);
    reply.AddPointer("sources", sourceCatalogue);
    reply.AddPointer("mixers", mixerCatalogue);
    reply.AddPointer("filters", filterCatalogue);
    reply.AddPointer("outputs", outputCatalogue);
    message->SendReply(&reply, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void PluginManager::AttachDefaultOutput(BMessage* message)
{
    if (outputMessenger != nullptr)
        return;
    std::optional<BMessenger> window = default_output_of(message);
    if (window && window->IsValid())
        outputMessenger = new BMessenger(*window);
}
