/*
 * Scans the add-on folder into one catalogue per kind, then makes, installs and ends plug-in
 * instances on request. Entries held in quarantine go to a separate left-out catalogue. A load
 * passes from LoadRequested through LoadPlugin to the pipeline and, for a source, to its thread,
 * before the application is told. An unload goes to the pipeline first and then through Finish,
 * which has the plug-in free itself. Plug-in functions are called on fLane, with a PluginSite
 * standing for the instance; once a site is out of use, its instance and library are left in
 * place.
 */
#include "PluginManager.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <Application.h>
#include <Directory.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>
#include <RetiredFrames.h>
#include <TCMessages.h>

#include "DefaultOutput.h"
#include "PluginCall.h"
#include "PluginSite.h"
#include "SourceSlot.h"
#include "SourceThread.h"

namespace {

// The copy is made with new[] and belongs to the record that stores it, so it must be released
// with delete[]. Copying length + 1 bytes takes the terminator along.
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

    // Used when there is no application object or a step above failed. An executable at
    // /opt/tc/app gives /opt/tc/add-ons; if the link cannot be read, self is empty and the result
    // is the relative path add-ons.
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return BString((self.parent_path() / "add-ons").c_str());
}

// The record comes as a void pointer, so the kind has to choose the type that delete needs. Finish
// calls this after the plug-in's own free, which therefore must leave the record itself to the
// host. An unknown kind deletes nothing.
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

std::string quarantine_path(const char* folder)
{
    // Without a configuration folder the path stays empty; a folder cfg gives cfg/left-out.
    if (folder == nullptr || folder[0] == '\0')
        return std::string();
    return (std::filesystem::path(folder) / "left-out").string();
}

// Every slot of the kind's record but data: a record with a slot missing
// would fault the host, outside any plug-in call, when it is called.
bool record_is_whole(void* plugin, int32 type)
{
    switch (type) {
    case TC_SOURCE_PLUGIN: {
        auto* r = static_cast<tc_source_plugin*>(plugin);
        return r->start && r->stop && r->run && r->exit && r->free && r->lock && r->unlock &&
               r->getUI && r->getFrame && r->outputSize && r->nextFrameTime;
    }
    case TC_MIXER_PLUGIN: {
        auto* r = static_cast<tc_mixer_plugin*>(plugin);
        return r->mix && r->free && r->getOutputSize && r->getUI;
    }
    case TC_FILTER_PLUGIN: {
        auto* r = static_cast<tc_filter_plugin*>(plugin);
        return r->filter && r->free && r->getUI;
    }
    case TC_OUTPUT_PLUGIN: {
        auto* r = static_cast<tc_output_plugin*>(plugin);
        return r->output && r->free && r->getUI;
    }
    }
    // An unknown kind has no slots to check and counts as not whole, so LoadPlugin turns its
    // record down.
    return false;
}

size_t record_size(int32 type)
{
    switch (type) {
    case TC_SOURCE_PLUGIN:
        return sizeof(tc_source_plugin);
    case TC_MIXER_PLUGIN:
        return sizeof(tc_mixer_plugin);
    case TC_FILTER_PLUGIN:
        return sizeof(tc_filter_plugin);
    case TC_OUTPUT_PLUGIN:
        return sizeof(tc_output_plugin);
    }
    // With a size of 0 touch_record reads nothing, which leaves the refusal of an unknown kind to
    // record_is_whole.
    return 0;
}

// Reads the whole record, guarded, before the host trusts a pointer to it.
__attribute__((noinline, no_sanitize("address", "undefined"))) void touch_record(void* data)
{
    // data points to the pair of start address and byte count built in LoadPlugin. The bytes are
    // volatile so that the compiler cannot drop reads whose values go unused.
    auto* probe = static_cast<std::pair<const volatile uint8*, size_t>*>(data);
    for (size_t i = 0; i < probe->second; i++)
        (void)probe->first[i];
}

} // namespace

// The manager owns pipeline and deletes it in the destructor. application may be null, in which
// case notices go to be_app, and without a configFolder the folder name is empty.
PluginManager::PluginManager(int32 sourceThread0, int32 sourceThread1, BMessenger* pipeline,
                             const char* addOnDirectory, BLooper* application,
                             const char* configFolder)
    : BLooper("Plugin Manager", B_NORMAL_PRIORITY, 100), pipelineMessenger(pipeline),
      outputMessenger(nullptr), sourceThreadIds{sourceThread0, sourceThread1},
      sourceCatalogue(new BMessage()), mixerCatalogue(new BMessage()),
      filterCatalogue(new BMessage()), outputCatalogue(new BMessage()),
      leftOutCatalogue(new BMessage()), libraries(10), instances(20), fApplication(application),
      fNotices(this), fConfigFolder(configFolder != nullptr ? configFolder : ""),
      fQuarantine(quarantine_path(configFolder)), fCallRecord(fConfigFolder),
      fLane("Plug-in manager calls", B_NORMAL_PRIORITY)
{
    if (addOnDirectory != nullptr)
        this->addOnDirectory = addOnDirectory;
    else
        this->addOnDirectory = default_add_on_directory();
    // A call left on record by an earlier run means that the program ended during it, so that
    // plug-in is put in quarantine. This must come before ScanPlugins, which consults the
    // quarantine while it sorts the entries into catalogues.
    for (const CallRecord::Culprit& culprit : CallRecord::LeftBehind(fConfigFolder)) {
        const std::string why =
            std::string("the program ended during its ") + slot_name(culprit.slot) + " call";
        fprintf(stderr, "TapiocaCircus: %s (%s) is left out: %s\n", culprit.name.c_str(),
                culprit.library.c_str(), why.c_str());
        fQuarantine.Add({culprit.library, culprit.index, culprit.name, why});
    }
    ScanPlugins();
    outputMessenger = nullptr;
}

PluginManager::~PluginManager()
{
    delete sourceCatalogue;
    delete mixerCatalogue;
    delete filterCatalogue;
    delete outputCatalogue;
    delete leftOutCatalogue;
    delete pipelineMessenger;
    delete outputMessenger;
    // Only the records of the libraries are deleted here; the images stay loaded.
    for (int32 i = 0; i < libraries.CountItems(); i++) {
        auto* addOn = static_cast<LoadedAddOn*>(libraries.ItemAt(i));
        delete[] addOn->name;
        delete addOn;
    }
    for (int32 i = 0; i < instances.CountItems(); i++) {
        auto* instance = static_cast<PluginInstance*>(instances.ItemAt(i));
        delete[] instance->addOnName;
        // The process is ending: nothing calls a live instance any more.
        if (instance->site->Usable()) {
            fCallRecord.Give(instance->site->RecordLine());
            instance->site->Forget();
            delete instance->site;
        }
        delete instance;
    }
}

// Requests are handled one after another on the looper's thread, so one that waits for the
// pipeline or a plug-in holds up those behind it.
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
    case TC_PLUGIN_FAILED:
        PluginFailed(message);
        break;
    case TC_BRING_BACK_PLUGIN:
        BringBack(message);
        break;
    default:
        BLooper::MessageReceived(message);
    }
}

void PluginManager::ScanPlugins()
{
    // A folder that cannot be opened leaves the catalogues empty, and the manager runs on without
    // plug-ins.
    BDirectory directory(addOnDirectory.String());
    if (directory.InitCheck() != B_OK) {
        printf("ScanPlugins(): The addon directory object is Bad!\n");
        return;
    }

    // Every entry in directory order; an empty path stands for one whose
    // path could not be had, reported in its turn.
    std::vector<std::string> entries;
    std::vector<std::string> paths;
    // Gives, for each path handed to the scanner, its position in entries. With a readable A, an
    // unreadable entry and a readable B, entries has three elements, paths holds A and B, and
    // entryOfPath is {0, 2}.
    std::vector<size_t> entryOfPath;
    BEntry entry;
    // The true makes the directory follow links, so a linked library is listed under the path of
    // its target.
    while (directory.GetNextEntry(&entry, true) == B_OK) {
        BPath path;
        if (entry.GetPath(&path) != B_OK) {
            entries.emplace_back();
            continue;
        }
        entryOfPath.push_back(entries.size());
        entries.emplace_back(path.Path());
        paths.emplace_back(path.Path());
    }

    size_t reported = 0;
    // reported is the number of entries dealt with so far. In the example above it is 1 after A;
    // the report for B calls this with end 2, which prints the message for the unreadable entry
    // just before B's own.
    auto reportUnreadablePathsBefore = [&](size_t end) {
        for (; reported < end; reported++)
            if (entries[reported].empty())
                printf("ScanPlugins(): entry.GetPath failed\n");
    };
    bool stopped = false;
    size_t scanned = 0;
    AddOnScanner(kScanTimeLimitUs)
        .Scan(paths, [&](const std::string& path, AddOnScanner::Report& report) {
            // scanned counts the callbacks and so picks the entry, which relies on the scanner
            // reporting the paths in the order they were given.
            reportUnreadablePathsBefore(entryOfPath[scanned++]);
            reported++;
            switch (report.outcome) {
            case AddOnScanner::Report::kNotLoadable:
                printf("ScanPlugins(): load_add_on( %s ) failed\n", path.c_str());
                return true;
            case AddOnScanner::Report::kNoEntryPoint:
                printf("ScanPlugins(): get_image_symbol() failed\n");
                // Unlike the other outcomes this one returns false. stopped then keeps unreadable
                // entries further on from being reported after the scan.
                stopped = true;
                return false;
            case AddOnScanner::Report::kLeftOut:
                fprintf(stderr, "ScanPlugins(): %s is left out: %s\n", path.c_str(),
                        report.why.c_str());
                return true;
            case AddOnScanner::Report::kTable:
                // The table is kept so that BringBack can build the catalogues again without
                // another scan. The leaf is taken from the stored copy on the next line because
                // the temporary BPath is gone by then.
                fTables.emplace_back(BPath(path.c_str()).Leaf(), report.table);
                DiscoverTable(report.table, fTables.back().first.c_str());
                return true;
            }
            return true;
        });
    if (!stopped)
        reportUnreadablePathsBefore(entries.size());
}

// The table as the child read it, in the form the catalogue is built from.
void PluginManager::DiscoverTable(const std::vector<AddOnScanner::Descriptor>& table,
                                  const char* leaf)
{
    // The descriptors borrow their names from table, which must outlive this call. Their last
    // member stays null because DiscoverPlugins reads only the type and the name.
    std::vector<tc_plugin> descriptors;
    descriptors.reserve(table.size());
    for (const AddOnScanner::Descriptor& found : table)
        descriptors.push_back({found.type, found.name.c_str(), nullptr});
    // Addresses are taken only after descriptors is filled, as a vector that grows may move its
    // elements. The null added at the end is what stops the loop in DiscoverPlugins.
    std::vector<tc_plugin*> pointers;
    for (tc_plugin& descriptor : descriptors)
        pointers.push_back(&descriptor);
    pointers.push_back(nullptr);
    DiscoverPlugins(pointers.data(), leaf);
}

void PluginManager::DiscoverPlugins(tc_plugin** plugins, const char* leaf)
{
    if (plugins == nullptr)
        return;
    // index counts each entry of the table, even one skipped for its unknown kind, so that it
    // matches the position LoadPlugin looks up later. In a table of a source, an unknown kind and
    // a filter, the filter is listed with index 2.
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
        // A plug-in without a name is listed under an empty one, so that "desc" has a value for
        // each entry and stays in step with the other fields.
        const char* desc = plugin->name != nullptr ? plugin->name : "";
        if (fQuarantine.Holds(leaf, index, desc)) {
            // Holds answers only yes or no, so the entry is looked up again to get the reason it
            // was left out.
            for (const Quarantine::Entry& entry : fQuarantine.Entries())
                if (entry.library == leaf && entry.index == index && entry.name == desc) {
                    leftOutCatalogue->AddString("name", leaf);
                    leftOutCatalogue->AddString("desc", desc);
                    leftOutCatalogue->AddInt32("index", index);
                    leftOutCatalogue->AddInt32("type", plugin->type);
                    leftOutCatalogue->AddString("why", entry.why.c_str());
                }
            continue;
        }
        // "name" is the library's file name and "desc" the plug-in's own name. The fields run in
        // parallel: value i of each describes the same plug-in, so an entry must add to all of
        // them or to none.
        catalogue->AddString("name", leaf);
        catalogue->AddString("desc", desc);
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

// Makes one instance and adds it to the instance list; outInstance is set only when B_OK is
// returned. argument is passed on to the plug-in's instantiate.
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
        // The library starts with no references, as these are counted per instance made. If the
        // load fails further down, the library stays listed and the next attempt uses it again.
        libraries.AddItem(new LoadedAddOn{copy_name(name), 0, image});
    }
    LoadedAddOn* addOn = FindAddOn(name);

    void* symbol = nullptr;
    status_t status = get_image_symbol(addOn->image, "get_plugins", B_SYMBOL_TYPE_TEXT, &symbol);
    if (status != B_OK)
        return status;

    // The catalogue's index is trusted only as far as the table reaches: a
    // library replaced since the scan may have a shorter one.
    // The table was found sound in a child at the scan; it is read guarded
    // all the same, as a library replaced since may not be.
    struct Found {
        // Type and name are copied during the guarded call, so the host need not read them from
        // the library's memory afterwards.
        tc_plugin* descriptor = nullptr;
        int32 type = 0;
        std::string name;
    };
    auto find = [symbol, index] {
        Found found;
        tc_plugin** plugins = reinterpret_cast<get_plugins_func>(symbol)();
        // A negative index or one past the end finds nothing. With a table of three and index 5,
        // the loop meets the null at position 3, descriptor stays null and the load ends with
        // B_ERROR.
        for (int32 i = 0; plugins != nullptr && index >= 0 && plugins[i] != nullptr &&
                          i < AddOnScanner::kMaxDescriptors;
             i++) {
            if (i == index) {
                found.descriptor = plugins[i];
                found.type = found.descriptor->type;
                found.name = found.descriptor->name != nullptr ? found.descriptor->name : "";
                break;
            }
        }
        return found;
    };
    std::optional<Found> found;
    // No site exists yet, so null is passed for it. An empty found means that the call gave no
    // result, a null descriptor that the index is not in the table.
    if (!fLane.Run([&] { found = plugin_call(nullptr, PluginSlot::kGetPlugins, find); }) ||
        !found || found->descriptor == nullptr)
        return B_ERROR;
    tc_plugin* descriptor = found->descriptor;
    const int32 descType = found->type;
    const std::string descName = found->name;

    // A request can still come for a plug-in that was put in quarantine after it was listed, so
    // the quarantine is asked again, with the name the library gives now.
    if (fQuarantine.Holds(name, index, descName)) {
        fprintf(stderr, "TapiocaCircus: %s (%s) is left out, so no instance of it is made\n",
                descName.c_str(), name);
        return B_NOT_ALLOWED;
    }
    auto* site = new PluginSite(name, index, descName, descType);
    // Reporter and record line are set before instantiate, the first call made with this site, so
    // that they are in place if that call fails.
    site->SetReporter(BMessenger(this));
    site->SetRecordLine(fCallRecord.Take(*site));
    std::optional<void*> made;
    fLane.Run([&] {
        made = plugin_call(site, PluginSlot::kInstantiate,
                           [descriptor, argument] { return descriptor->instantiate(argument); });
    });
    // If the call gave no result, made is empty and becomes null here, which the checks below
    // treat as no instance.
    void* instance = made.value_or(nullptr);
    // Even a record that is not used stays known, with the site that holds it.
    if (instance != nullptr)
        site->SetInstance(instance);
    if (site->Usable() && instance != nullptr) {
        // call_guarded passes a single pointer to its function, so the start and the size travel
        // together as a pair.
        std::pair<const volatile uint8*, size_t> probe{static_cast<const uint8*>(instance),
                                                       record_size(descType)};
        fault_info fault;
        // The whole record is read once under guard before record_is_whole looks at its slots,
        // since that check reads the record directly.
        if (call_guarded(touch_record, &probe, &fault) != B_OK)
            site->Fail("its instantiate returned a record that cannot be read");
        else if (!record_is_whole(instance, descType))
            site->Fail("its instantiate returned a record with slots missing");
    }
    if (!site->Usable() || instance == nullptr) {
        // A failed site is kept: its report is on the way here.
        fCallRecord.Give(site->RecordLine());
        site->SetRecordLine(nullptr);
        // A site still usable here got no instance but was not marked as failed, so no report
        // needs it and it can be deleted.
        if (site->Usable()) {
            site->Forget();
            delete site;
        }
        return B_ERROR;
    }
    *outInstance = instance;
    // The slot starts as -1 and the preview messenger as empty; LoadRequested fills them in once
    // it has found the record.
    instances.AddItem(
        new PluginInstance{copy_name(name), instance, descType, -1, BMessenger(), site});
    addOn->refCount++;
    return B_OK;
}

// Removes the instance from the list and unloads its library along with the last reference.
// instance is compared but never followed, which matters because Finish has already deleted the
// plug-in's record when it calls this.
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
        // With two instances of one library the count falls from 2 to 1 at the first unload and
        // the image stays; the second brings it to 0 and unloads it.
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

// The pointer is compared and never followed, so callers may pass one straight out of a message.
// The result belongs to the instance list, and null means that no such instance is listed.
PluginManager::PluginInstance* PluginManager::FindInstance(void* plugin) const
{
    for (int32 i = 0; i < instances.CountItems(); i++) {
        auto* record = static_cast<PluginInstance*>(instances.ItemAt(i));
        if (record->plugin == plugin)
            return record;
    }
    return nullptr;
}

// Filters are never refused, sources are limited to one per slot, and there is one mixer and one
// output whatever the slot. With a source in slot 0, another for slot 1 is let in, but a second
// mixer is not.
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
    // The comparison adds 1 or 0, so three filters among five instances give 3.
    for (int32 i = 0; i < instances.CountItems(); i++)
        count += static_cast<PluginInstance*>(instances.ItemAt(i))->type == TC_FILTER_PLUGIN;
    return count;
}

// Makes an instance and installs it before the application hears of it. A request that lacks a
// field, names an unknown kind or finds its slot taken ends here without a notice.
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
        // The slot later serves as an index into sourceThreadIds, so the number from the message
        // goes through slot_of first.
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
        // A source gets messengers of its own and owns them once it is made; they are deleted here
        // only if no instance comes of it. Without a pipeline the source gets an unset messenger,
        // not a null pointer.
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
    // The record is there, as LoadPlugin has just added it and returned B_OK.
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
    // For a source the result of the handover replaces that of the installation, so this remembers
    // whether the pipeline has an instance to drop.
    const bool installed = status == B_OK;
    if (type == TC_SOURCE_PLUGIN)
        status = SourceThread::HandOver(sourceThreadIds[which],
                                        static_cast<tc_source_plugin*>(instance));
    if (status != B_OK) {
        // Nothing may keep an instance the user interface will never show.
        if (installed)
            DropFromPipeline(instance, type);
        // The pipeline is told to let go before the instance is freed. false says that a source's
        // run never started, so its exit is not called.
        Finish(record, false);
        return;
    }

    // The request itself becomes the notice: fields that are not removed here, such as "type", go
    // to the application as they were sent.
    message->what = TC_PLUGIN_LOADED;
    message->RemoveName("window");
    message->RemoveName("index");
    message->RemoveName("name");
    // The application may be waiting for this looper (for the catalogue),
    // so the notice is never waited for, and never lost to a full queue.
    TellApplication(*message);
}

// Returns only after the pipeline has replied or the sending has failed, because the caller frees
// the instance next.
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
    // The pipeline hears of the unload first and its reply is waited for, so it has dealt with the
    // request before Finish frees the instance.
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

    // With the mixer gone, the default output gets one more TC_DRAW, whose bitmap is null. The
    // null handler means that nobody waits for a reply.
    if (type == TC_MIXER_PLUGIN && outputMessenger != nullptr) {
        BMessage bars(TC_DRAW);
        bars.AddPointer("bitmap", nullptr);
        outputMessenger->SendMessage(&bars, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
    }
}

// True only if the lane ran the call and plugin_call says it was made. Run stands first in the
// condition because made is set during it.
template <typename F> bool PluginManager::Call(PluginSite* site, PluginSlot slot, F call)
{
    bool made = false;
    return fLane.Run([&] { made = plugin_call(site, slot, call); }) && made;
}

// Ends an instance and deletes record, which the caller must not use afterwards. For a source the
// order is exit, the end of its run, the last drawing in the preview, then free, as each step
// relies on the one before. handedOver says whether the source's run was started.
void PluginManager::Finish(PluginInstance* record, bool handedOver)
{
    void* plugin = record->plugin;
    PluginSite* site = record->site;
    switch (record->type) {
    case TC_SOURCE_PLUGIN: {
        // exit asks the run to end, and the wait then gives it up to HangLimit. A run that
        // outlasts the limit marks the site as failed. The division turns microseconds into the
        // milliseconds of the message: 2000000 would read as 2000 ms.
        auto* source = static_cast<tc_source_plugin*>(plugin);
        // A source whose run never started is not asked to end it.
        if (handedOver && Call(site, PluginSlot::kExit, [source] { source->exit(source); }) &&
            !SourceThread::WaitUntilReturned(source, PluginLane::HangLimit()))
            site->Fail("its run has not ended for " +
                       std::to_string(PluginLane::HangLimit() / 1000) + " ms after its exit");
        // A run that has not ended may still use the record, so free is skipped and the check
        // after the switch leaves everything in place.
        if (!site->Usable())
            break;
        // Its run has sent its last 'draw'; once the preview has drawn them
        // all, the frames they name may go with the instance.
        wait_until_drawn(record->preview);
        Call(site, PluginSlot::kFree, [source] { source->free(source); });
        break;
    }
    case TC_MIXER_PLUGIN: {
        auto* mixer = static_cast<tc_mixer_plugin*>(plugin);
        Call(site, PluginSlot::kFree, [mixer] { mixer->free(mixer); });
        break;
    }
    case TC_FILTER_PLUGIN: {
        auto* filter = static_cast<tc_filter_plugin*>(plugin);
        Call(site, PluginSlot::kFree, [filter] { filter->free(filter); });
        break;
    }
    case TC_OUTPUT_PLUGIN: {
        auto* output = static_cast<tc_output_plugin*>(plugin);
        Call(site, PluginSlot::kFree, [output] { output->free(output); });
        break;
    }
    }
    // Tested after the switch, so that a free that failed ends up here too. The library's
    // reference is not given back, so its count cannot reach zero and the image stays loaded under
    // any code still running in it.
    if (!site->Usable()) {
        // Out of use: its record, its memory and its library stay as they are.
        instances.RemoveItem(record);
        delete[] record->addOnName;
        delete record;
        return;
    }
    fCallRecord.Give(site->RecordLine());
    site->Forget();
    delete site;
    // The order matters: delete_record needs record->type, and UnloadPlugin deletes record. The
    // library goes last, after the plug-in's own free has returned.
    delete_record(plugin, record->type);
    UnloadPlugin(plugin);
}

void PluginManager::PluginFailed(BMessage* message)
{
    void* pointer = nullptr;
    const char* what = nullptr;
    if (message->FindPointer("site", &pointer) != B_OK || pointer == nullptr ||
        message->FindString("what", &what) != B_OK)
        return;
    auto* site = static_cast<PluginSite*>(pointer);
    bool stranded = false;
    message->FindBool("stranded", &stranded);
    fprintf(stderr, "TapiocaCircus: %s (%s) %s\n", site->name.c_str(), site->library.c_str(), what);
    // A stranded failure is passed on to the application but does not put the plug-in in
    // quarantine.
    if (!stranded)
        Quarantined(*site, what);
    BMessage notice(TC_PLUGIN_FAILED);
    // The pointer is passed on only while its instance is listed. A failure during instantiate
    // comes before the listing, so its notice carries null and the application has just the type
    // and name to go by.
    notice.AddPointer("plugin",
                      FindInstance(site->Instance()) != nullptr ? site->Instance() : nullptr);
    notice.AddInt32("type", site->type);
    notice.AddString("name", site->name.c_str());
    notice.AddString("what", what);
    notice.AddBool("stranded", stranded);
    TellApplication(notice);
}

void PluginManager::Quarantined(const PluginSite& site, const std::string& why)
{
    fQuarantine.Add({site.library, site.index, site.name, why});
    const char* library;
    const char* desc;
    int32 index;
    // Two instances of one plug-in can both fail, so an entry already listed is not added again,
    // and the catalogue keeps the first reason. The first position that lacks a field ends the
    // search.
    for (int32 i = 0; leftOutCatalogue->FindString("name", i, &library) == B_OK &&
                      leftOutCatalogue->FindString("desc", i, &desc) == B_OK &&
                      leftOutCatalogue->FindInt32("index", i, &index) == B_OK;
         i++)
        if (site.library == library && site.index == index && site.name == desc)
            return;
    leftOutCatalogue->AddString("name", site.library.c_str());
    leftOutCatalogue->AddString("desc", site.name.c_str());
    leftOutCatalogue->AddInt32("index", site.index);
    leftOutCatalogue->AddInt32("type", site.type);
    leftOutCatalogue->AddString("why", why.c_str());
}

// The catalogues change only if the quarantine really held the plug-in and removed it; otherwise
// they stay as they are.
void PluginManager::BringBack(BMessage* message)
{
    const char* library;
    const char* desc;
    int32 index;
    BMessage reply(TC_REPLY);
    if (message->FindString("name", &library) == B_OK &&
        message->FindString("desc", &desc) == B_OK && message->FindInt32("index", &index) == B_OK &&
        fQuarantine.Remove(library, index, desc)) {
        // The catalogues are made again from the scan, so that it rejoins
        // its kind in table order.
        for (BMessage* catalogue :
             {sourceCatalogue, mixerCatalogue, filterCatalogue, outputCatalogue, leftOutCatalogue})
            catalogue->MakeEmpty();
        // The same BMessage objects are emptied and filled again, never replaced, because
        // ReplyCatalogue has given out their addresses. Entries still in quarantine land in the
        // left-out catalogue again.
        for (const auto& [leaf, table] : fTables)
            DiscoverTable(table, leaf.c_str());
    }
    // Sent whether or not a plug-in was brought back. The reply carries no result, so the sender
    // sees the outcome in the catalogues.
    message->SendReply(&reply, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void PluginManager::TellApplication(const BMessage& notice)
{
    // The looper given to the constructor comes before be_app; if both are null, the notice is
    // dropped.
    BLooper* application = fApplication != nullptr ? fApplication : be_app;
    if (application != nullptr)
        fNotices.Post(BMessenger(application), notice);
}

void PluginManager::ReplyCatalogue(BMessage* message)
{
    // The reply holds addresses, not copies, so it is of use only within this process. The
    // catalogues still belong to the manager: a receiver must not delete them, nor use them once
    // the manager is gone.
    BMessage reply(TC_GET_ALL_PLUGINS);
    reply.AddPointer("sources", sourceCatalogue);
    reply.AddPointer("mixers", mixerCatalogue);
    reply.AddPointer("filters", filterCatalogue);
    reply.AddPointer("outputs", outputCatalogue);
    reply.AddPointer("leftout", leftOutCatalogue);
    message->SendReply(&reply, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void PluginManager::AttachDefaultOutput(BMessage* message)
{
    // The first valid window is kept and later requests are ignored. A request without a valid
    // window leaves the pointer null, so another one can still succeed.
    if (outputMessenger != nullptr)
        return;
    std::optional<BMessenger> window = default_output_of(message);
    if (window && window->IsValid())
        outputMessenger = new BMessenger(*window);
}
