#include "private/WindowStack.h"

#include "DisplayDelivery.h"

namespace kit_private
{

void post_deliveries(std::vector<Delivery>& deliveries)
{
    // Input never waits for a busy window: a full queue loses the event, as a
    // real display drops input an application does not read.
    for (Delivery& d : deliveries) {
        if (d.dropped)
            mark_dropped(&d.message, d.dropPoint, d.dropOffset);
        post_remote_message(d.target, &d.message);
    }
    deliveries.clear();
}

} // namespace kit_private
