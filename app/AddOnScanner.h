#pragma once
// Reads the tables of add-ons, each in a short-lived child process of its
// own, so that a library that crashes, hangs or ends its process while it is
// loaded or asked for its table, or that hands back a table that is not
// sound, harms only its child. The program itself loads a library only when
// an instance of one of its plug-ins is made.
//
// A sound table ends with a null pointer within kMaxDescriptors entries, and
// each descriptor of a known kind has a readable name (or none) of at most
// kMaxNameBytes bytes of UTF-8 text without control characters. Descriptors
// of unknown kinds are kept as they are (their positions count) but not read
// further.

#include <functional>
#include <string>
#include <vector>

#include <SupportDefs.h>

class AddOnScanner
{
public:
    static constexpr int32 kMaxDescriptors = 4096;
    static constexpr int32 kMaxNameBytes = 255;

    struct Descriptor {
        int32 type;
        std::string name;
    };

    struct Report {
        enum Outcome {
            kTable,        // read: `table` holds every descriptor, by position
            kNotLoadable,  // not a library that loads; `why` is the loader's reason
            kNoEntryPoint, // a library without get_plugins
            kLeftOut,      // it failed or its table is not sound; `why` says how
        };
        Outcome outcome = kLeftOut;
        std::vector<Descriptor> table;
        std::string why;
    };

    // Called in the order of the paths; false ends the scan there.
    typedef std::function<bool(const std::string& path, Report& report)> report_func;

    // A child that has not finished within timeLimitUs is killed.
    explicit AddOnScanner(bigtime_t timeLimitUs);

    void Scan(const std::vector<std::string>& paths, const report_func& done) const;

private:
    bigtime_t fTimeLimitUs;
};
