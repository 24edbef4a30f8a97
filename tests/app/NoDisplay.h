#pragma once
// A display that opens as asked and shows nothing, for applications made by
// the app tests.

#include "ApplicationDisplay.h"

class NoDisplay : public kit_private::ApplicationDisplay
{
public:
    status_t Start(int, char**, std::string*) override { return B_OK; }
    void Stop() override {}
    void SetCursorVisible(bool) override {}
};
