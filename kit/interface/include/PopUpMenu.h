#pragma once
// A menu shown by a menu field; by default it marks its chosen item and the
// field shows that item's label.

#include "Menu.h"

class BPopUpMenu : public BMenu
{
public:
    explicit BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
                        menu_layout layout = B_ITEMS_IN_COLUMN);
    ~BPopUpMenu() override;
};
