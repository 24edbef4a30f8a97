#pragma once
// What the host knows of one plug-in instance besides the record the
// plug-in gave it: which plug-in it is, whether it may still be called, and
// its line in the record of calls in progress. The plug-in manager makes one
// before it instantiates, and it travels with the instance to every thread
// that calls it.
//
// An instance that faulted, threw or hung is failed: nothing calls it again,
// and it is never freed nor its library unloaded, since neither can be
// trusted any more. One that did nothing wrong but is held by a hung call
// (a source whose frame lock a hung mixer holds) is stranded: never called
// again either, but not blamed. Either way the reporter (the plug-in
// manager) is told once, with TC_PLUGIN_FAILED, and the instance stays in
// its slot, skipped, until the patch bay takes it out.

#include <atomic>
#include <mutex>
#include <string>

#include <Messenger.h>

class CallRecordLine;

class PluginSite
{
public:
    enum State : int32 { kUsable, kFailed, kStranded };

    PluginSite(const std::string& library, int32 index, const std::string& name, int32 type);

    PluginSite(const PluginSite&) = delete;
    PluginSite& operator=(const PluginSite&) = delete;

    // The add-on's file name, the descriptor's position in its table, the
    // plug-in's display name and kind.
    const std::string library;
    const int32 index;
    const std::string name;
    const int32 type;

    bool Usable() const { return fState.load(std::memory_order_acquire) == kUsable; }
    State CurrentState() const { return fState.load(std::memory_order_acquire); }

    // Set once, by the plug-in manager, before the instance is handed on;
    // from then on Of(instance) finds this site, on any thread.
    void SetInstance(void* instance);
    // Before the site goes: Of no longer finds it.
    void Forget();
    static PluginSite* Of(const void* instance);

    void* Instance() const { return fInstance; }
    void SetReporter(const BMessenger& reporter) { fReporter = reporter; }
    void SetRecordLine(CallRecordLine* line) { fLine = line; }
    CallRecordLine* RecordLine() const { return fLine; }

    // The first trouble wins: false when the instance was out of use already.
    // `what` finishes a sentence about the plug-in: "it failed in its filter
    // call: SIGSEGV, a bad memory access at 0x10".
    bool Fail(const std::string& what);
    // `why` says who holds it: "Slow Mixer, which hangs, holds its frame".
    bool Strand(const std::string& why);
    // What Fail or Strand was told.
    std::string Trouble() const;

private:
    bool Leave(State state, const std::string& what);

    std::atomic<State> fState{kUsable};
    void* fInstance = nullptr;
    BMessenger fReporter;
    CallRecordLine* fLine = nullptr;
    mutable std::mutex fLock;
    std::string fTrouble;
};
