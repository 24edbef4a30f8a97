#include "PluginSite.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

#include <Message.h>
#include <TCMessages.h>

namespace
{

// The reporter's queue is all but never full; when it is, the reporting
// thread (perhaps one its own looper is waiting for) must not wait long.
const bigtime_t kReportTimeoutUs = 100000;

std::mutex gSitesLock;
std::unordered_map<const void*, PluginSite*> gSites;
// Sites out of use are never deleted, and stay reachable from here with
// what they hold, which nobody can free any more: to the end of the
// process, past the destructors of static objects.
std::vector<PluginSite*>& out_of_use()
{
    static auto* sites = new std::vector<PluginSite*>;
    return *sites;
}

} // namespace

PluginSite::PluginSite(const std::string& library, int32 index, const std::string& name, int32 type)
    : library(library), index(index), name(name), type(type)
{
}

void PluginSite::SetInstance(void* instance)
{
    fInstance = instance;
    std::lock_guard<std::mutex> guard(gSitesLock);
    gSites[instance] = this;
}

void PluginSite::Forget()
{
    std::lock_guard<std::mutex> guard(gSitesLock);
    auto found = gSites.find(fInstance);
    if (found != gSites.end() && found->second == this)
        gSites.erase(found);
}

PluginSite* PluginSite::Of(const void* instance)
{
    std::lock_guard<std::mutex> guard(gSitesLock);
    auto found = gSites.find(instance);
    return found != gSites.end() ? found->second : nullptr;
}

bool PluginSite::Fail(const std::string& what)
{
    return Leave(kFailed, what);
}

bool PluginSite::Strand(const std::string& why)
{
    return Leave(kStranded, why);
}

std::string PluginSite::Trouble() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fTrouble;
}

bool PluginSite::Leave(State state, const std::string& what)
{
    State usable = kUsable;
    if (!fState.compare_exchange_strong(usable, state, std::memory_order_acq_rel))
        return false;
    {
        std::lock_guard<std::mutex> guard(fLock);
        fTrouble = what;
    }
    {
        std::lock_guard<std::mutex> guard(gSitesLock);
        out_of_use().push_back(this);
    }
    if (!fReporter.IsValid())
        return true;
    BMessage report(TC_PLUGIN_FAILED);
    report.AddPointer("site", this);
    report.AddPointer("plugin", fInstance);
    report.AddInt32("type", type);
    report.AddString("what", what.c_str());
    report.AddBool("stranded", state == kStranded);
    if (fReporter.SendMessage(&report, static_cast<BHandler*>(nullptr), kReportTimeoutUs) != B_OK)
        fprintf(stderr, "TapiocaCircus: %s (%s) %s; nobody could be told\n", name.c_str(),
                library.c_str(), what.c_str());
    return true;
}
