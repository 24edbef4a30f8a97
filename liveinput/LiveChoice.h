#pragma once
// What the live input captures, chosen on the settings view's thread and
// taken by the frame loop; and how it goes, told back the other way.

#include <condition_variable>
#include <mutex>

#include "LiveStream.h"

struct live_input_status {
    bool chosen = false;     // false: no input chosen
    live_status stream;      // the stream's own account
    int64 framesShown = 0;   // frames the show took
    int64 framesDropped = 0; // decoded frames the show never took
};

class LiveChoice
{
public:
    // From the view. A new choice replaces the old at the loop's next pass.
    void Choose(const live_source& source);
    void Clear();

    // From the loop: true when the choice changed since generation, with
    // the new one in *source (*chosen false: nothing is chosen).
    bool Take(uint64* generation, live_source* source, bool* chosen);
    // Waits up to timeout for a choice newer than generation.
    void WaitForChange(uint64 generation, bigtime_t timeout);

    void SetStatus(const live_input_status& status);
    live_input_status Status() const;

private:
    mutable std::mutex fLock;
    std::condition_variable fChanged;
    uint64 fGeneration = 0;
    bool fChosen = false;
    live_source fSource;
    live_input_status fStatus;
};
