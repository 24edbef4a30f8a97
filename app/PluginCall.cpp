#include "PluginCall.h"

#include <string>

#include "CallRecord.h"
#include "FaultText.h"
#include "PluginLane.h"
#include "PluginSite.h"

bool plugin_call_guarded(PluginSite* site, PluginSlot slot, guarded_func call, void* data)
{
    if (site == nullptr) {
        fault_info fault;
        return call_guarded(call, data, &fault) == B_OK;
    }
    if (!site->Usable())
        return false;
    PluginLane::Board* board = PluginLane::CurrentBoard();
    // A source's run lasts as long as it plays: it is neither watched for
    // hanging nor counted as a call in progress.
    const bool watched = slot != PluginSlot::kRun;
    CallRecordLine* line = watched ? site->RecordLine() : nullptr;
    if (board != nullptr && watched)
        board->Begin(site, slot);
    CallRecord::Enter(line, slot);
    fault_info fault;
    const status_t status = call_guarded(call, data, &fault);
    CallRecord::Leave(line);
    if (board != nullptr && watched && !board->End())
        PluginLane::StayBehind();
    if (status == B_OK)
        return true;
    site->Fail(std::string("it failed in its ") + slot_name(slot) +
               " call: " + describe_fault(fault));
    return false;
}
