#pragma once
// One figure of the Statistics window. It answers scripting too, so a
// script or a bench reads the figures a performer sees: "Text" (get only),
// the figure as the window shows it.
//   tc-script get Text of View framesmade of Window Statistics

#include <StringView.h>

class StatisticsValue : public BStringView
{
public:
    StatisticsValue(BRect frame, const char* name);

    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override;
    status_t GetSupportedSuites(BMessage* data) override;
    void MessageReceived(BMessage* message) override;
};
