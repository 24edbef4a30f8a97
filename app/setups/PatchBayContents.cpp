/*
 * Keeps a record of the loaded plug-ins by following requests and notices rather than asking the
 * application. Dropped queues what was asked for, Loaded takes the matching entry from that queue
 * into a slot or onto the filter chain, and Unloaded and FilterMoved keep the record in step.
 * AddTo writes the record out as nested messages, which PluginIn and StoppedIn read back.
 */
#include "PatchBayContents.h"

#include <algorithm>

#include <TCPlugin.h>

#include "SourceSlot.h"

namespace
{

void add_plugin(BMessage* message, const char* field, const PatchBayContents::Plugin& plugin,
                bool stopped = false)
{
    BMessage entry;
    entry.AddString("library", plugin.library.c_str());
    entry.AddString("name", plugin.name.c_str());
    entry.AddInt32("index", plugin.index);
    if (stopped)
        entry.AddBool("stopped", true);
    message->AddMessage(field, &entry);
}

} // namespace

// The pointer also serves as the slot's identity: mixer and output ignore which, so two drops on
// the mixer compare equal whatever which they carry. Filters have no slot and give null.
std::optional<PatchBayContents::Plugin>* PatchBayContents::SlotFor(int32 type, int32 which)
{
    switch (type) {
    case TC_SOURCE_PLUGIN:
        return &fSources[slot_of(which)];
    case TC_MIXER_PLUGIN:
        return &fMixer;
    case TC_OUTPUT_PLUGIN:
        return &fOutput;
    default:
        return nullptr;
    }
}

void PatchBayContents::Dropped(const BMessage& load)
{
    // In the request "name" is the library and "desc" the display name that Loaded later compares.
    // A request missing any of the five fields is ignored.
    const char* library = nullptr;
    const char* name = nullptr;
    Pending pending{};
    if (load.FindString("name", &library) != B_OK || load.FindString("desc", &name) != B_OK ||
        load.FindInt32("index", &pending.plugin.index) != B_OK ||
        load.FindInt32("type", &pending.type) != B_OK ||
        load.FindInt32("which", &pending.which) != B_OK)
        return;
    pending.plugin.library = library;
    pending.plugin.name = name;
    // A slot's earlier drop that never loaded is forgotten; filters queue.
    if (pending.type != TC_FILTER_PLUGIN)
        std::erase_if(fPending, [&](const Pending& p) {
            return p.type == pending.type &&
                   SlotFor(p.type, p.which) == SlotFor(pending.type, pending.which);
        });
    fPending.push_back(std::move(pending));
}

void PatchBayContents::Loaded(const char* name, int32 type, int32 which)
{
    auto matches = [&](const Pending& p) {
        return p.type == type && p.plugin.name == name &&
               (type == TC_FILTER_PLUGIN || SlotFor(p.type, p.which) == SlotFor(type, which));
    };
    // The oldest match wins, so two waiting filters of the same name are taken in the order they
    // were dropped.
    auto found = std::find_if(fPending.begin(), fPending.end(), matches);
    // A load the patch bay did not ask for is shown by its name alone.
    Plugin plugin{"", name, -1};
    if (found != fPending.end()) {
        // Copied before the erase, which makes found invalid.
        plugin = found->plugin;
        fPending.erase(found);
    }
    if (type == TC_FILTER_PLUGIN)
        fFilters.push_back(std::move(plugin));
    else if (std::optional<Plugin>* slot = SlotFor(type, which))
        *slot = std::move(plugin);
}

void PatchBayContents::Unloaded(int32 type, int32 which)
{
    // For a filter, which is its place in the chain, and the filters after it move up by one; a
    // place outside the chain is ignored.
    if (type == TC_FILTER_PLUGIN) {
        if (which >= 0 && size_t(which) < fFilters.size())
            fFilters.erase(fFilters.begin() + which);
    } else if (std::optional<Plugin>* slot = SlotFor(type, which)) {
        slot->reset();
    }
}

void PatchBayContents::FilterMoved(int32 from, int32 to)
{
    if (from < 0 || to < 0 || size_t(from) >= fFilters.size() || size_t(to) >= fFilters.size())
        return;
    // to counts places after the removal. Moving 0 to 2 in A, B, C, D leaves B, C, D and then
    // gives B, C, A, D.
    Plugin moved = std::move(fFilters[from]);
    fFilters.erase(fFilters.begin() + from);
    fFilters.insert(fFilters.begin() + to, std::move(moved));
}

void PatchBayContents::AddTo(BMessage* message, const std::array<bool, 2>& stopped) const
{
    const char* sourceFields[] = {"source0", "source1"};
    for (int32 i = 0; i < 2; i++)
        if (fSources[i])
            add_plugin(message, sourceFields[i], *fSources[i], stopped[i]);
    if (fMixer)
        add_plugin(message, "mixer", *fMixer);
    if (fOutput)
        add_plugin(message, "output", *fOutput);
    // The filters share one field name, so their order in the message is the chain's order.
    for (const Plugin& filter : fFilters)
        add_plugin(message, "filters", filter);
}

bool PatchBayContents::StoppedIn(const BMessage& message, const char* field)
{
    BMessage entry;
    bool stopped = false;
    return message.FindMessage(field, &entry) == B_OK &&
           entry.FindBool("stopped", &stopped) == B_OK && stopped;
}

std::optional<PatchBayContents::Plugin> PatchBayContents::PluginIn(const BMessage& message,
                                                                   const char* field, int32 index)
{
    BMessage entry;
    const char* library = nullptr;
    const char* name = nullptr;
    Plugin plugin;
    if (message.FindMessage(field, index, &entry) != B_OK ||
        entry.FindString("library", &library) != B_OK || entry.FindString("name", &name) != B_OK ||
        entry.FindInt32("index", &plugin.index) != B_OK)
        return std::nullopt;
    plugin.library = library;
    plugin.name = name;
    return plugin;
}
