/*
 * Answers questions about the one main screen; validity is decided at construction, from the
 * presence of a display and, when given, the id, and invalid objects return fallback values.
 */
#include "Screen.h"

#include "Display.h"

BScreen::BScreen(screen_id id) : fValid(id == B_MAIN_SCREEN_ID && kit_private::display()) {}

BScreen::BScreen(BWindow*) : fValid(kit_private::display() != nullptr) {}

bool BScreen::IsValid() const
{
    return fValid;
}

status_t BScreen::InitCheck() const
{
    return fValid ? B_OK : B_ERROR;
}

BRect BScreen::Frame() const
{
    kit_private::Display* d = kit_private::display();
    return fValid && d ? d->ScreenFrame() : BRect();
}

color_space BScreen::ColorSpace() const
{
    return fValid ? B_RGB32 : B_NO_COLOR_SPACE;
}

screen_id BScreen::ID() const
{
    return B_MAIN_SCREEN_ID;
}
