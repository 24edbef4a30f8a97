/*
 * Keeps a list of the controls that scripting can reach, keyed by OSC address. Refresh has Walk
 * collect each window's controls into a new list, carries the known values over from the old one
 * and then replaces it. Find and Entries therefore show the last walk that got through, and a
 * pointer taken from them must not be used after the next Refresh.
 */
#include "ControlDirectory.h"

#include <algorithm>

namespace
{

// Deeper than any window's views go; a loop of views cannot hold the walk.
constexpr int32 kMaxDepth = 12;

const RemoteControlEntry* find_entry(const std::vector<RemoteControlEntry>& entries,
                                     const std::string& address)
{
    for (const RemoteControlEntry& entry : entries) {
        if (entry.address == address)
            return &entry;
    }
    return nullptr;
}

} // namespace

// One byte gives one byte, so "Mixer UI" becomes "Mixer_UI". There is no way back: "a b" and "a_b"
// give the same part.
std::string osc_address_part(const std::string& text)
{
    std::string part = text;
    for (char& c : part) {
        if (c == ' ' || c == '#' || c == '*' || c == ',' || c == '/' || c == '?' || c == '[' ||
            c == ']' || c == '{' || c == '}' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    }
    return part;
}

ControlDirectory::ControlDirectory(const ScriptLink& link, std::vector<std::string> skipped)
    : fLink(link), fSkipped(std::move(skipped))
{
}

void ControlDirectory::Refresh()
{
    std::string why;
    int32 windows = 0;
    if (fLink.CountWindows(&windows, &why) != B_OK)
        return;
    std::vector<RemoteControlEntry> found;
    for (int32 i = 0; i < windows; i++) {
        ViewPath window;
        // A window whose title cannot be read is passed over, and its controls drop out of the
        // list.
        if (fLink.WindowTitle(i, &window.window, &why) != B_OK)
            continue;
        if (std::find(fSkipped.begin(), fSkipped.end(), window.window) != fSkipped.end())
            continue;
        Walk(window, 0, &found);
    }
    for (RemoteControlEntry& entry : found) {
        // valueKnown is carried over as well, so a control whose first read failed is not asked
        // again here.
        if (const RemoteControlEntry* known = find_entry(fEntries, entry.address)) {
            entry.value = known->value;
            entry.valueKnown = known->valueKnown;
        } else {
            entry.valueKnown = fLink.GetValue(entry.path, &entry.value, &why) == B_OK;
        }
    }
    fEntries = std::move(found);
}

// Goes down depth first. A child is reached by its indexes in places, but its entry is kept by
// window and name, which is how it is scripted later.
void ControlDirectory::Walk(const ViewPath& parent, int32 depth,
                            std::vector<RemoteControlEntry>* found) const
{
    std::string why;
    int32 count = 0;
    if (depth > kMaxDepth || fLink.CountViews(parent, &count, &why) != B_OK)
        return;
    for (int32 i = 0; i < count; i++) {
        ViewPath child = parent;
        child.places.push_back(i);
        std::string name;
        bool control = false;
        // A view without a name, or one that is no control, gets no entry, but its children are
        // still walked.
        if (fLink.ViewName(child, &name, &why) == B_OK && !name.empty() &&
            fLink.IsControl(child, &control, &why) == B_OK && control) {
            RemoteControlEntry entry;
            entry.address = "/tc/" + osc_address_part(parent.window) + "/" + osc_address_part(name);
            entry.path.window = parent.window;
            entry.path.view = name;
            // A second control of the same name answers to the first one's address.
            if (find_entry(*found, entry.address) == nullptr)
                found->push_back(std::move(entry));
        }
        Walk(child, depth + 1, found);
    }
}

const RemoteControlEntry* ControlDirectory::Find(const std::string& address) const
{
    return find_entry(fEntries, address);
}
