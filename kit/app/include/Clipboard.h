#pragma once
// A clipboard: a message of data, kept between a Lock and an Unlock.
//
// The clipboard named "system" (be_clipboard) is the one other programs
// share: its "text/plain" field (B_MIME_TYPE, UTF-8 bytes without a NUL)
// is what they paste, and what they copied is read into it at every Lock.
// Clipboards of other names live in memory and are shared by every
// BClipboard of that name in the program.
//
//     if (be_clipboard->Lock()) {
//         be_clipboard->Clear();
//         be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text, length);
//         be_clipboard->Commit();
//         be_clipboard->Unlock();
//     }

#include <memory>

#include "Message.h"
#include "SupportDefs.h"

namespace kit_private
{
struct ClipboardShared;
}

class BClipboard
{
public:
    explicit BClipboard(const char* name);
    virtual ~BClipboard();

    BClipboard(const BClipboard&) = delete;
    BClipboard& operator=(const BClipboard&) = delete;

    const char* Name() const;

    // Waits until no other thread holds the clipboard, then takes it (the
    // holder may take it again). A Lock that is not nested reads afresh:
    // Data() is what was last committed, or the text another program has
    // copied since. False only while the clipboard is being destroyed.
    bool Lock();
    void Unlock();
    bool IsLocked() const;

    // Empties Data(); nothing is published before Commit.
    status_t Clear();
    // Publishes Data(): the clipboard's content for every reader, and its
    // "text/plain" for other programs. B_NOT_ALLOWED unless locked.
    status_t Commit();
    // Puts Data() back to what was read at Lock or committed since.
    status_t Revert();

    // The content while locked; null while this thread does not hold it.
    BMessage* Data() const;

private:
    std::shared_ptr<kit_private::ClipboardShared> fShared;
};

extern BClipboard* be_clipboard;
