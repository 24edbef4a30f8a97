/*
 * Lets scripts read and replace the whole clip list, and removes and moves single clips for the
 * list view as well. ResolveSpecifier claims the requests for this view, and AnswerScript then
 * answers them with GetClips or SetClips. Each change is made to both the reader's clips and the
 * list's rows, because the rest of the view uses a row's number as the clip's index. While rows
 * change, the list's selection message is taken away, so that a shifting selection does not load a
 * clip.
 */
#include "MovieLooperUI.h"

#include <sys/stat.h>

#include <algorithm>

#include "AppDefs.h"
#include "ListItem.h"
#include "PropertyInfo.h"
#include "ScriptReplies.h"

using namespace kit_private;

namespace
{

const property_info kMovieLooperProperties[] = {
    {"Clips",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "message: a \"clip\" message per row (\"file\" ref, \"start\" and \"end\" int64 frames, "
     "\"direction\" int32) and \"playing\" int32, the row that plays or -1; setting it "
     "replaces the list",
     0,
     {B_MESSAGE_TYPE}},
    {},
};

} // namespace

// Returning this view has the message delivered to its MessageReceived. Both tables have to be
// asked, or requests for the loop's properties would go on to BView and not be recognised.
BHandler* MovieLooperUI::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                          int32 form, const char* property)
{
    if (BPropertyInfo(kMovieLooperProperties).FindMatch(message, index, form, property) >= 0 ||
        BPropertyInfo(LoopProperties()).FindMatch(message, index, form, property) >= 0)
        return this;
    return BView::ResolveSpecifier(message, index, specifier, form, property);
}

// Each table goes in under a suite name of its own. The first failure is returned, and BView adds
// its suites only after both have gone in.
status_t MovieLooperUI::GetSupportedSuites(BMessage* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    status_t status =
        BPropertyInfo(kMovieLooperProperties).AddSuite(data, "suite/x-vnd.tc-movie-looper");
    if (status == B_OK)
        status = BPropertyInfo(LoopProperties()).AddSuite(data, "suite/x-vnd.tc-movie-looper-loop");
    return status == B_OK ? BView::GetSupportedSuites(data) : status;
}

// Returns false without replying when the request is not for "Clips", so that AnswerLoopScript can
// try it next.
bool MovieLooperUI::AnswerScript(BMessage* message)
{
    int32 form = 0;
    const char* property = nullptr;
    if (!current_property(message, &form, &property) ||
        BPropertyInfo(kMovieLooperProperties).FindMatch(message, 0, form, property) < 0)
        return false;
    BMessage reply;
    if (message->what == B_GET_PROPERTY) {
        BMessage clips;
        GetClips(&clips);
        reply.AddMessage("result", &clips);
        reply_script(message, &reply);
        return true;
    }
    if (message->what != B_SET_PROPERTY)
        return false;
    BMessage clips;
    if (message->FindMessage("data", &clips) != B_OK) {
        reply_bad_data(message, B_BAD_TYPE, property, this, "a message");
        return true;
    }
    std::vector<std::string> skipped;
    SetClips(clips, &skipped);
    // Entries that could not be added do not make the request fail. Of three clips with one file
    // missing, two are listed and the reply carries one "skipped" text.
    for (const std::string& note : skipped)
        reply.AddString("skipped", note.c_str());
    reply_script(message, &reply);
    return true;
}

void MovieLooperUI::GetClips(BMessage* clips) const
{
    // The playing clip's points and direction change under the lock.
    fReader->fLock.Lock();
    for (int32 i = 0; i < fReader->fClips.CountItems(); i++) {
        const clip_info* info = static_cast<const clip_info*>(fReader->fClips.ItemAt(i));
        BMessage clip;
        clip.AddRef("file", &info->ref);
        clip.AddInt64("start", info->start);
        clip.AddInt64("end", info->end);
        clip.AddInt32("direction", info->direction);
        clips->AddMessage("clip", &clip);
    }
    // Read under the same lock as the clips, so the index fits the rows listed in this message.
    clips->AddInt32("playing", fReader->CurrentClip());
    fReader->fLock.Unlock();
}

void MovieLooperUI::RemoveClip(int32 index)
{
    if (index < 0 || index >= fClipList->CountItems())
        return;
    if (index == fReader->CurrentClip() && fFrameLock->Lock()) {
        if (fReader->fLock.Lock()) {
            fReader->UnloadClip();
            fReader->fLock.Unlock();
        }
        fFrameLock->Unlock();
    }
    if (fReader->fLock.Lock()) {
        fReader->UnloadFile(index);
        fReader->fLock.Unlock();
    }
    // Taking the row out must not load the clip that is selected then.
    fClipList->SetSelectionMessage(nullptr);
    // RemoveItem gives the item back to the caller, who has to delete it.
    delete fClipList->RemoveItem(index);
    fClipList->SetSelectionMessage(new BMessage(MOVIE_LOOPER_LOAD_CLIP));
    // The playing clip's row is asked for again, as the rows after the removed one have moved up.
    SelectQuietly(fReader->CurrentClip());
}

// The reader moves its clip first, and a refusal leaves the list untouched, so the two orders stay
// alike.
void MovieLooperUI::MoveClip(int32 from, int32 to)
{
    if (!fReader->fLock.Lock())
        return;
    const status_t moved = fReader->MoveClip(from, to);
    fReader->fLock.Unlock();
    if (moved != B_OK)
        return;
    fClipList->SetSelectionMessage(nullptr);
    fClipList->MoveItem(from, to);
    fClipList->SetSelectionMessage(new BMessage(MOVIE_LOOPER_LOAD_CLIP));
    SelectQuietly(fReader->CurrentClip());
}

// The old list is given up before the new entries are looked at, so a message without usable clips
// leaves the list empty. Removing from the end keeps the remaining indexes valid.
void MovieLooperUI::SetClips(const BMessage& clips, std::vector<std::string>* skipped)
{
    while (fClipList->CountItems() > 0)
        RemoveClip(fClipList->CountItems() - 1);

    int32 playing = -1;
    clips.FindInt32("playing", &playing);
    // The message's index and the list's row differ once an entry is skipped: with "playing" at 2
    // and the first clip missing, the row is 1. It stays -1 when the playing clip itself was
    // skipped, and then nothing is loaded.
    int32 playingRow = -1;
    BMessage clip;
    for (int32 i = 0; clips.FindMessage("clip", i, &clip) == B_OK; i++) {
        entry_ref ref;
        if (clip.FindRef("file", &ref) != B_OK) {
            skipped->push_back("clip " + std::to_string(i + 1) + " names no file");
            continue;
        }
        const std::string path = ref.Path();
        struct stat info;
        // stat follows symbolic links, so a link to a movie file passes the check below.
        if (stat(path.c_str(), &info) != 0) {
            skipped->push_back(path + ": the movie is not there");
            continue;
        }
        // A folder or a device is never opened as a movie.
        if (!S_ISREG(info.st_mode)) {
            skipped->push_back(path + ": not a movie file");
            continue;
        }
        std::string note;
        if (fReader->AddFile(&ref, &note) != B_OK) {
            skipped->push_back(note.empty() ? path + ": it cannot be played" : note);
            continue;
        }
        const int32 row = fClipList->CountItems();
        fClipList->AddItem(new BStringItem(ref.name.c_str(), 0, true));
        if (i == playing)
            playingRow = row;

        // The file's own length bounds the points; what a set-up says
        // beyond it is brought inside.
        int64 start = 0;
        int64 end = 0;
        int32 direction = FORWARDS;
        clip.FindInt64("start", &start);
        clip.FindInt64("end", &end);
        clip.FindInt32("direction", &direction);
        fReader->fLock.Lock();
        clip_info* added = static_cast<clip_info*>(fReader->fClips.ItemAt(row));
        // Right after AddFile the end point is the file's own length, so it has to be read before
        // it is overwritten.
        const int64 frames = added->end;
        // A point the message leaves out keeps the value AddFile gave it. For 100 frames, a start
        // of 150 becomes 99, the last frame.
        if (clip.HasField("start"))
            added->start = std::clamp<int64>(start, 0, std::max<int64>(frames - 1, 0));
        // The loop keeps at least one frame. With 100 frames, a start of 30 and an end of 10 give
        // an end of 31, and an end of 500 becomes 100.
        if (clip.HasField("end"))
            added->end =
                std::clamp<int64>(end, added->start + 1, std::max(frames, added->start + 1));
        if (direction >= FORWARDS && direction <= BACK_AND_FORTH)
            added->direction = static_cast<clip_direction>(direction);
        fReader->fLock.Unlock();
    }
    // LoadClip takes the selected row, so the row is selected first, and quietly, so that the clip
    // is loaded once and not twice.
    if (playingRow >= 0) {
        SelectQuietly(playingRow);
        LoadClip();
    }
}
