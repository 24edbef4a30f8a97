#pragma once
// What the patch bay holds, each plug-in as the catalogue names it. The
// load notice names only the display name, so the patch bay keeps what each
// drop asked for and matches the notice to it; drag-outs and reorders follow.
// On the patch bay's thread only.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <Message.h>

class PatchBayContents
{
public:
    struct Plugin {
        std::string library;
        std::string name;
        int32 index = 0;
    };

    // A load request as it leaves for the application ('ldpi' fields).
    void Dropped(const BMessage& load);
    // A load notice ('pild' fields).
    void Loaded(const char* name, int32 type, int32 which);
    void Unloaded(int32 type, int32 which);
    void FilterMoved(int32 from, int32 to);

    // As fields of `message`: "source0", "source1", "mixer", "output" (when
    // taken) and "filters" in chain order, each a message with "library",
    // "name" and "index"; a source that `stopped` says was stopped also has
    // "stopped" true.
    void AddTo(BMessage* message, const std::array<bool, 2>& stopped) const;
    static bool StoppedIn(const BMessage& message, const char* field);
    static std::optional<Plugin> PluginIn(const BMessage& message, const char* field,
                                          int32 index = 0);

private:
    struct Pending {
        int32 type;
        int32 which;
        Plugin plugin;
    };

    std::optional<Plugin>* SlotFor(int32 type, int32 which);

    std::array<std::optional<Plugin>, 2> fSources;
    std::optional<Plugin> fMixer;
    std::optional<Plugin> fOutput;
    std::vector<Plugin> fFilters;
    std::vector<Pending> fPending;
};
