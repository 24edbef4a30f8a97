#include "Frei0rDenyList.h"

#include <cstring>

namespace
{

const Frei0rDenied kDenied[] = {
    {nullptr, nullptr},
};

} // namespace

const char* frei0r_denied(const char* leaf)
{
    for (const Frei0rDenied& denied : kDenied)
        if (denied.leaf != nullptr && std::strcmp(denied.leaf, leaf) == 0)
            return denied.finding;
    return nullptr;
}
