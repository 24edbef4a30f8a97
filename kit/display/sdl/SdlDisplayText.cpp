#include "SdlDisplay.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>

#include "OS.h"

namespace kit_private
{

namespace
{

// How long a reader waits for the clipboard's owner: SDL gives up on an
// owner after a second of its own.
constexpr auto kClipboardWait = std::chrono::seconds(2);

// The answer to one clipboard read, shared with the display thread, which
// may finish after the reader gave up.
struct ClipboardAnswer {
    std::mutex lock;
    std::condition_variable ready;
    bool done = false;
    std::string text;
};

// The byte offset of the `chars`-th character of UTF-8 text.
int32 byte_offset(const char* text, int32 chars)
{
    int32 offset = 0;
    for (int32 seen = 0; text[offset] != '\0'; offset++) {
        if (((uint8)text[offset] & 0xc0) == 0x80)
            continue;
        if (seen++ == chars)
            return offset;
    }
    return offset;
}

} // namespace

void SdlDisplay::SetTextInput(display_window_id id, bool wanted, BRect caret)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStack.SetTextInput(id, wanted, caret);
    }
    Wake();
}

void SdlDisplay::FollowTextInput(std::vector<Delivery>& out)
{
    BRect caret;
    bool wanted;
    {
        std::lock_guard<std::mutex> lock(fLock);
        wanted = fStack.TextInputWanted(&caret);
        if (!wanted && fTextInputOn)
            fStack.Composing(std::string(), 0, 0, system_time(), &out);
    }
    if (wanted != fTextInputOn) {
        fTextInputOn = wanted;
        fPendingKey.reset();
        fTextCaret = BRect();
        if (wanted)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    if (wanted && caret != fTextCaret) {
        fTextCaret = caret;
        SDL_Rect r = {(int)caret.left, (int)caret.top, (int)caret.Width() + 1,
                      (int)caret.Height() + 1};
        SDL_SetTextInputRect(&r);
    }
}

void SdlDisplay::TypeText(const SDL_TextInputEvent& event, std::vector<Delivery>& out)
{
    if (event.text[0] == '\0')
        return;
    PendingKey key = fPendingKey.value_or(PendingKey{0, (uint8)event.text[0], false});
    fPendingKey.reset();
    bigtime_t now = system_time();
    std::lock_guard<std::mutex> lock(fLock);
    fStack.Composing(std::string(), 0, 0, now, &out);
    fStack.Key(true, key.key, event.text, key.rawChar, key.repeat, now, &out);
}

void SdlDisplay::ComposeText(const SDL_TextEditingEvent& event, std::vector<Delivery>& out)
{
    int32 start = byte_offset(event.text, event.start);
    int32 end = byte_offset(event.text, event.start + std::max<Sint32>(0, event.length));
    std::lock_guard<std::mutex> lock(fLock);
    fStack.Composing(event.text, start, end, system_time(), &out);
}

bool SdlDisplay::ReadClipboardText(std::string* text)
{
    auto answer = std::make_shared<ClipboardAnswer>();
    Request([answer] {
        // SDL's clipboard, like the rest of its video, belongs to this thread.
        char* got = SDL_GetClipboardText();
        std::lock_guard<std::mutex> lock(answer->lock);
        if (got) {
            answer->text = got;
            SDL_free(got);
        }
        answer->done = true;
        answer->ready.notify_all();
    });
    std::unique_lock<std::mutex> lock(answer->lock);
    if (!answer->ready.wait_for(lock, kClipboardWait, [&] { return answer->done; }))
        return false;
    *text = std::move(answer->text);
    return true;
}

void SdlDisplay::WriteClipboardText(const std::string& text)
{
    Request([text] { SDL_SetClipboardText(text.c_str()); });
}

} // namespace kit_private
