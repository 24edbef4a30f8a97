#pragma once
// The controls the remote control can reach now, each under its OSC
// address: /tc/<window title>/<view name>, with spaces (and the characters
// OSC reserves) as '_'. Found by walking every window through scripting.

#include <string>
#include <vector>

#include "ScriptLink.h"

struct RemoteControlEntry {
    std::string address;
    ViewPath path; // the window's title and the control's name
    // The value last read, from the walk that found the control on.
    int32 value = 0;
    bool valueKnown = false;
};

// The part of an OSC address that text becomes.
std::string osc_address_part(const std::string& text);

class ControlDirectory
{
public:
    // Windows whose titles are in skipped are not walked.
    ControlDirectory(const ScriptLink& link, std::vector<std::string> skipped);

    // Walks the windows again; the entries found so far stay if it fails.
    // A control found for the first time has its value read at once, so
    // that the first change made to it is a change.
    void Refresh();
    const std::vector<RemoteControlEntry>& Entries() const { return fEntries; }
    std::vector<RemoteControlEntry>& Entries() { return fEntries; }
    const RemoteControlEntry* Find(const std::string& address) const;

private:
    void Walk(const ViewPath& parent, int32 depth, std::vector<RemoteControlEntry>* found) const;

    const ScriptLink& fLink;
    std::vector<std::string> fSkipped;
    std::vector<RemoteControlEntry> fEntries;
};
