/*
 * Builds the movie looper's controls and turns drops, selections, bar moves, buttons and scripting
 * requests into changes of the video reader. One index names a clip in both places: row i of the
 * list stands for clip i of the reader, so whatever adds, moves or removes one must do the same to
 * the other. Picking a row leads to LoadClip, which has the reader open the clip, puts the new
 * bitmap behind the frame pointer shared with the source, and then sets the bar and buttons from
 * the reader.
 */
#include "MovieLooperUI.h"

#include <string>

#include "Alert.h"
#include "AppDefs.h"
#include "BeatLoop.h"
#include "Bitmap.h"
#include "InterfaceDefs.h"
#include "ListItem.h"
#include "Locker.h"
#include "Message.h"
#include "PropertyInfo.h"
#include "RadioButton.h"
#include "ScriptReplies.h"
#include "ScrollView.h"
#include "StringView.h"

namespace
{

constexpr const char* kAlertTitle = "Movie Looper";

enum { kStart = 1, kEnd, kBeats };

// FindMatch answers with an index into this table, and the number in extra_data tells
// AnswerLoopScript which property it is, so entries may change places freely. The empty entry ends
// the table and has to stay last.
const property_info kLooperProperties[] = {
    {"Start",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "int32: the loop's first frame; setting moves it as the position bar does",
     kStart,
     {B_INT32_TYPE}},
    {"End",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "int32: the frame after the loop's last; setting moves it as the position bar does",
     kEnd,
     {B_INT32_TYPE}},
    {"Beats",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "int32: how many beats of the tempo the loop lasts (1, 2, 4, 8 or 16), 0 for its own rate",
     kBeats,
     {B_INT32_TYPE}},
    {},
};

} // namespace

// The left half holds the bar and the list, the right half the buttons and texts. For a width of
// 300, middle is 150 and the list ends at 136, which leaves room for the vertical scroll bar. The
// bitmap pointer and its lock belong to the caller and have to outlive the view.
MovieLooperUI::MovieLooperUI(BRect frame, const char* name, VideoReader* reader,
                             BBitmap** frameBitmap, BLocker* frameLock)
    : BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fReader(reader), fFrame(frameBitmap),
      fFrameLock(frameLock), fPreferredWidth(frame.Width()), fPreferredHeight(frame.Height()),
      fDirection(FORWARDS)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    float width = frame.Width();
    float height = frame.Height();
    float middle = width * 0.5f;
    const uint32 follow = B_FOLLOW_LEFT | B_FOLLOW_TOP;

    fIndicator = new PositionIndicator(BRect(5, 5, middle, 19), "vidpos");
    AddChild(fIndicator);

    fClipList = new ClipListView(BRect(5, 29, middle - 14, height - 5), "cliplist", this);
    fClipList->SetSelectionMessage(new BMessage(MOVIE_LOOPER_LOAD_CLIP));
    AddChild(new BScrollView("scrollclips", fClipList, follow, 0, false, true, B_FANCY_BORDER));

    // The order follows clip_direction: a button's place here is the "dir" it sends, and LoadClip
    // uses the direction as an index into the same three view names.
    const char* labels[] = {"Forwards", "Backwards", "Back & Forth"};
    const char* names[] = {"radio1", "radio2", "radio3"};
    BRadioButton* buttons[3];
    for (int32 i = 0; i < 3; i++) {
        BMessage* message = new BMessage(MOVIE_LOOPER_SET_DIRECTION);
        message->AddInt32("dir", i);
        // Gives tops of 5, 19 and 33, so the last button ends at 42, above the start text at 57.
        float top = 5 + 14 * i;
        buttons[i] = new BRadioButton(BRect(middle + 5, top, width - 5, top + 9), names[i],
                                      labels[i], message, follow, B_WILL_DRAW | B_NAVIGABLE);
        AddChild(buttons[i]);
    }
    fForwardsButton = buttons[0];
    fBackwardsButton = buttons[1];
    fBackAndForthButton = buttons[2];

    fStartString = new BStringView(BRect(middle + 5, 57, width - 5, 71), "startstr",
                                   "Start:", follow, B_WILL_DRAW);
    AddChild(fStartString);
    fEndString = new BStringView(BRect(middle + 5, 76, width - 5, 90), "endstr", "End:", follow,
                                 B_WILL_DRAW);
    AddChild(fEndString);

    // Agrees with fDirection, which starts as FORWARDS. SetValue only changes the look and sends
    // no message, so the reader is not called here.
    if (BRadioButton* first = dynamic_cast<BRadioButton*>(FindView("radio1")))
        first->SetValue(B_CONTROL_ON);
}

MovieLooperUI::~MovieLooperUI() = default;

// The targets are set here and not in the constructor, because a messenger to a view is valid only
// once the view belongs to a window.
void MovieLooperUI::AttachedToWindow()
{
    fClipList->SetTarget(this);
    fForwardsButton->SetTarget(this);
    fBackwardsButton->SetTarget(this);
    fBackAndForthButton->SetTarget(this);
    fReader->SetUIMessenger(this);
}

void MovieLooperUI::GetPreferredSize(float* width, float* height)
{
    if (width)
        *width = fPreferredWidth;
    if (height)
        *height = fPreferredHeight;
}

// A row is added only for a file the reader took, which keeps row and clip indexes equal. A note
// can come with a success as well as with a failure, so it is gathered apart from the status.
void MovieLooperUI::AddFiles(BMessage* message)
{
    entry_ref ref;
    std::string told;
    for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
        std::string note;
        if (fReader->AddFile(&ref, &note) == B_OK)
            fClipList->AddItem(new BStringItem(ref.name.c_str(), 0, true));
        if (!note.empty())
            told += (told.empty() ? "" : "\n") + note;
    }
    // Movies that cannot play, or play otherwise than they say, are told
    // about in one alert for the whole drop, which does not wait.
    if (!told.empty())
        (new BAlert(kAlertTitle, told.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
                    B_WARNING_ALERT))
            ->Go(nullptr);
}

// The text is built anew from the file name each time, so marks do not pile up, and a file that
// came back loses its mark: "a.mov" turns into "a.mov (missing)" and later into "a.mov" again. An
// index without a row or a clip changes nothing.
void MovieLooperUI::MarkClip(int32 index, status_t playable)
{
    BStringItem* item = dynamic_cast<BStringItem*>(fClipList->ItemAt(index));
    const clip_info* clip = static_cast<const clip_info*>(fReader->fClips.ItemAt(index));
    if (!item || !clip)
        return;
    std::string text = clip->ref.name;
    if (playable == B_ENTRY_NOT_FOUND)
        text += " (missing)";
    else if (playable != B_OK)
        text += " (cannot be played)";
    // Spares the list a redraw when the row already shows this state.
    if (text == item->Text() && item->IsEnabled() == (playable == B_OK))
        return;
    item->SetText(text.c_str());
    item->SetEnabled(playable == B_OK);
    fClipList->InvalidateItem(index);
}

// Makes the selection follow the clip that plays, after a failed load or a change of the list. A
// negative index, for no playing clip, clears the selection.
void MovieLooperUI::SelectQuietly(int32 index)
{
    // Without its message, the list does not ask for the clip to be loaded.
    fClipList->SetSelectionMessage(nullptr);
    if (index >= 0)
        fClipList->Select(index);
    else
        fClipList->DeselectAll();
    // The list owns its selection message and deleted the last one when it was set to null, so a
    // new one is needed each time.
    fClipList->SetSelectionMessage(new BMessage(MOVIE_LOOPER_LOAD_CLIP));
}

// Works on the selected row, so callers other than the list have to select the row first. Without
// a selection nothing changes.
void MovieLooperUI::LoadClip()
{
    int32 selected = fClipList->CurrentSelection(0);
    if (selected < 0)
        return;
    // A clip whose file has gone is marked, and the source goes on with the
    // clip it plays: unloading that first would leave it with nothing.
    status_t playable = fReader->SniffClip(selected);
    MarkClip(selected, playable);
    if (playable != B_OK) {
        // The selection goes back to the clip that still plays. Doing it with the message in place
        // would ask for another load.
        SelectQuietly(fReader->CurrentClip());
        return;
    }
    // The reader's lock first, which a decode may hold, and the frame lock
    // only to put the new frame in place: the frame's readers never wait
    // for the decode or the opening of the file.
    if (!fReader->fLock.Lock())
        return;
    BBitmap* fresh = nullptr;
    status_t status = fReader->LoadClipForPlaying(selected, &fresh, false);
    if (status == B_OK && fFrameLock->Lock()) {
        // The old bitmap is not deleted here, since a 'draw' already sent may still name it;
        // fRetired keeps it until those are drawn. Retiring and replacing happen under one hold of
        // the frame lock, so a reader of the pointer that takes the lock finds either the old
        // frame or the new one.
        fRetired.Retire(*fFrame);
        *fFrame = fresh;
        fFrameLock->Unlock();
    } else if (status == B_OK)
        delete fresh;
    fReader->fLock.Unlock();

    // The length comes before the points because the bar keeps its points inside the clip. These
    // lines run after a failed load too and then show what the reader holds.
    fIndicator->SetLength(fReader->fFrameCount, fReader->fDuration);
    fIndicator->SetStartWithRedraw(fReader->ClipStart());
    fIndicator->SetEndWithRedraw(fReader->ClipEnd());
    fIndicator->SetPosition(fReader->CurrentFrameNumber());
    fIndicator->Invalidate(fIndicator->Bounds());

    fDirection = fReader->ClipDirection();
    const char* names[] = {"radio1", "radio2", "radio3"};
    // Guards the index into names against a direction outside the three known ones. Turning one
    // radio button on turns its siblings off.
    if (fDirection >= FORWARDS && fDirection <= BACK_AND_FORTH) {
        if (BRadioButton* button = dynamic_cast<BRadioButton*>(FindView(names[fDirection])))
            button->SetValue(B_CONTROL_ON);
    }
}

// Stores the point under the reader's lock, as a decode may be using the clip, and shows the
// number that was passed in. An end point is the frame after the last one played.
void MovieLooperUI::SetPoint(bool start, int64 where)
{
    if (fReader->fLock.Lock()) {
        if (start)
            fReader->SetClipStart(where);
        else
            fReader->SetClipEnd(where);
        fReader->fLock.Unlock();
    }
    std::string text = (start ? "Start: " : "End: ") + std::to_string((long long)where);
    (start ? fStartString : fEndString)->SetText(text.c_str());
}

const property_info* MovieLooperUI::LoopProperties()
{
    return kLooperProperties;
}

// Sends a reply on every path and therefore always returns true. The table lets only get and set
// through, so whatever is not a get is handled as a set.
bool MovieLooperUI::AnswerBeats(BMessage* message, const char* property)
{
    if (message->what == B_GET_PROPERTY) {
        BMessage reply;
        reply.AddInt32("result", fReader->FollowBeats());
        kit_private::reply_script(message, &reply);
        return true;
    }
    int32 beats = 0;
    status_t status = kit_private::find_script_int32(message, &beats);
    if (status != B_OK) {
        kit_private::reply_bad_data(message, status, property, this, "a number of beats");
        return true;
    }
    // Zero is let through apart from the beat check because it turns following the tempo off. So 8
    // and 0 are taken, while 3 is refused and the old setting stays.
    if (beats != 0 && !is_loop_beats(beats)) {
        kit_private::reply_script_error(
            message, B_BAD_VALUE, "a loop lasts 1, 2, 4, 8 or 16 beats, or 0 for its own rate");
        return true;
    }
    if (fReader->fLock.Lock()) {
        fReader->SetFollowBeats(beats);
        fReader->fLock.Unlock();
    }
    kit_private::reply_script_done(message);
    return true;
}

// False means that the message is no request for these properties and no reply was sent, so the
// caller may go on with it. Once a property has matched, each path replies, errors included.
bool MovieLooperUI::AnswerLoopScript(BMessage* message)
{
    int32 form = 0;
    const char* property = nullptr;
    int32 match = -1;
    if (kit_private::current_property(message, &form, &property))
        match = BPropertyInfo(kLooperProperties).FindMatch(message, 0, form, property);
    if (match < 0)
        return false;
    // Beats is answered before the test for a loaded clip, so it can be read and set while the
    // list is empty. The points have no meaning without frames.
    if (kLooperProperties[match].extra_data == kBeats)
        return AnswerBeats(message, property);
    const bool start = kLooperProperties[match].extra_data == kStart;
    if (fReader->fFrameCount <= 0) {
        kit_private::reply_script_error(message, B_NOT_ALLOWED, "no clip is loaded");
        return true;
    }
    if (message->what == B_GET_PROPERTY) {
        BMessage reply;
        reply.AddInt32("result", int32(start ? fIndicator->Start() : fIndicator->End()));
        kit_private::reply_script(message, &reply);
        return true;
    }
    int32 frame = 0;
    status_t status = kit_private::find_script_int32(message, &frame);
    if (status != B_OK) {
        kit_private::reply_bad_data(message, status, property, this, "a frame number");
        return true;
    }
    // The bar keeps its points inside the clip, and the start before the end.
    const int64 low = start ? 0 : fIndicator->Start();
    const int64 high = start ? fIndicator->End() : fIndicator->Length();
    // Both limits are allowed values. With a length of 100, a start of 20 and an end of 80, Start
    // takes 0 to 80 and End takes 20 to 100; 100 is valid as an end because it names the frame
    // after the last.
    if (frame < low || frame > high) {
        kit_private::reply_script_error(message, B_BAD_VALUE,
                                        std::string(property) + " " + std::to_string(frame) +
                                            " is outside " + std::to_string(low) + " to " +
                                            std::to_string(high));
        return true;
    }
    if (start)
        fIndicator->SetStartWithRedraw(frame);
    else
        fIndicator->SetEndWithRedraw(frame);
    kit_private::reply_script_done(message);
    return true;
}

void MovieLooperUI::MessageReceived(BMessage* message)
{
    // Both calls reply by themselves when they return true, so the message must not be handled
    // again. AnswerScript comes first and leaves a message it does not know without a reply.
    if (AnswerScript(message) || AnswerLoopScript(message))
        return;
    // A drop is recognised by how it arrived and not by its code, so this test has to come before
    // the switch.
    if (message->WasDropped()) {
        AddFiles(message);
        return;
    }
    int64 where;
    switch (message->what) {
    case B_REFS_RECEIVED:
        // Files the program opens for Source 1, as if they had been dropped.
        AddFiles(message);
        break;
    case MOVIE_LOOPER_LOAD_CLIP:
        LoadClip();
        break;
    case MOVIE_LOOPER_SET_START:
    case MOVIE_LOOPER_SET_END:
        if (message->FindInt64("where", &where) == B_OK)
            SetPoint(message->what == MOVIE_LOOPER_SET_START, where);
        break;
    case MOVIE_LOOPER_MOVE_CLIP: {
        int32 from, to;
        if (message->FindInt32("from", &from) == B_OK && message->FindInt32("to", &to) == B_OK)
            MoveClip(from, to);
        break;
    }
    case MOVIE_LOOPER_REMOVE_CLIP: {
        int32 index;
        if (message->FindInt32("index", &index) == B_OK)
            RemoveClip(index);
        break;
    }
    // The reader reports how far it has played; this moves only the bar's position and leaves the
    // loop's points alone.
    case VIDEO_READER_POSITION:
        if (message->FindInt64("where", &where) == B_OK)
            fIndicator->SetPosition(where);
        break;
    case MOVIE_LOOPER_SET_DIRECTION: {
        int32 direction;
        // Only the three directions exist; anything else is no direction at all.
        if (message->FindInt32("dir", &direction) != B_OK || direction < FORWARDS ||
            direction > BACK_AND_FORTH)
            break;
        fDirection = static_cast<clip_direction>(direction);
        if (fReader->fLock.Lock()) {
            fReader->SetClipDirection(fDirection);
            fReader->fLock.Unlock();
        }
        break;
    }
    default:
        BView::MessageReceived(message);
        break;
    }
}

MovieLooperUI::ClipListView::ClipListView(BRect frame, const char* name, BView* target)
    : BListView(frame, name, B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
      fHighlightColor(make_color(255, 0, 0, 255)), fDropHighlight(false), fTarget(target)
{
}

// The list view does not delete its items, so they are deleted here. Taking the last one each time
// spares moving the rows behind it.
MovieLooperUI::ClipListView::~ClipListView()
{
    while (CountItems() > 0)
        delete RemoveItem(CountItems() - 1);
}

// Starts a move of a row without a system drag: no drag message is made, and MouseMoved and
// MouseUp follow the pointer through fMovingRow. The event mask keeps the moves and the release
// coming when the pointer leaves the list. Returning true tells the list view that the drag is
// taken care of.
bool MovieLooperUI::ClipListView::InitiateDrag(BPoint, int32 index, bool)
{
    fMovingRow = index;
    fDropRow = index;
    SetMouseEventMask(B_POINTER_EVENTS);
    return true;
}

// With three rows, a point on none of them gives 2. An empty list gives -1, for which Draw paints
// no line.
int32 MovieLooperUI::ClipListView::DropRow(BPoint where) const
{
    const int32 row = IndexOf(where);
    return row >= 0 ? row : CountItems() - 1;
}

void MovieLooperUI::ClipListView::MouseMoved(BPoint where, uint32 transit,
                                             const BMessage* dragMessage)
{
    BListView::MouseMoved(where, transit, dragMessage);
    // A row being moved carries no drag message, which tells it from files dragged in from
    // elsewhere. The list is redrawn only when the row under the pointer changes.
    if (fMovingRow >= 0 && !dragMessage) {
        const int32 row = DropRow(where);
        if (row != fDropRow) {
            fDropRow = row;
            Invalidate();
        }
        return;
    }
    type_code type;
    if (!dragMessage || dragMessage->GetInfo("refs", &type) != B_OK)
        return;
    if (transit == B_ENTERED_VIEW) {
        fDropHighlight = true;
        Draw(Bounds());
    } else if (transit == B_EXITED_VIEW) {
        fDropHighlight = false;
        Draw(Bounds());
    }
}

void MovieLooperUI::ClipListView::MouseUp(BPoint where)
{
    BListView::MouseUp(where);
    if (fMovingRow >= 0) {
        // Both rows are noted before the fields are cleared, so a redraw caused by the move no
        // longer finds a drag under way.
        const int32 from = fMovingRow;
        const int32 to = DropRow(where);
        fMovingRow = fDropRow = -1;
        Invalidate();
        // Releasing outside the list cancels the move, and releasing on the same row leaves the
        // order as it was.
        if (Bounds().Contains(where) && to != from && fTarget) {
            BMessage move(MOVIE_LOOPER_MOVE_CLIP);
            move.AddInt32("from", from);
            move.AddInt32("to", to);
            fTarget->MessageReceived(&move);
        }
    }
    // A drop ends without the pointer leaving the view, so the highlight has to be taken away here
    // too.
    if (fDropHighlight) {
        fDropHighlight = false;
        Draw(Bounds());
    }
}

// The red border is drawn after the rows so that it lies on top of them. Without a highlight, the
// border is painted in the low colour, which wipes out an earlier red one.
void MovieLooperUI::ClipListView::Draw(BRect updateRect)
{
    if (fDropHighlight) {
        BListView::Draw(updateRect);
        rgb_color high = HighColor();
        SetHighColor(fHighlightColor);
        StrokeRect(Bounds(), B_SOLID_HIGH);
        SetHighColor(high);
    } else {
        StrokeRect(Bounds(), B_SOLID_LOW);
        BListView::Draw(updateRect);
    }
    // Where the dragged row goes: a line on the side of its new place.
    if (fMovingRow >= 0 && fDropRow >= 0 && fDropRow != fMovingRow) {
        const BRect row = ItemFrame(fDropRow);
        // The moved row ends up at the index fDropRow. Dragging row 1 to row 3 moves rows 2 and 3
        // up, so the line goes below row 3; dragging row 3 to row 1 puts it above row 1.
        const float y = fDropRow > fMovingRow ? row.bottom : row.top;
        rgb_color high = HighColor();
        SetHighColor(fHighlightColor);
        StrokeLine(BPoint(row.left, y), BPoint(row.right, y));
        SetHighColor(high);
    }
}

// Delete and Backspace remove the selected row through the target, which also drops the reader's
// clip. Other keys, and these two without a selection, go to the list view, which needs the arrows
// for moving the selection.
void MovieLooperUI::ClipListView::KeyDown(const char* bytes, int32 numBytes)
{
    const int32 selected = CurrentSelection(0);
    if (numBytes == 1 && (bytes[0] == B_DELETE || bytes[0] == B_BACKSPACE) && selected >= 0 &&
        fTarget) {
        BMessage remove(MOVIE_LOOPER_REMOVE_CLIP);
        remove.AddInt32("index", selected);
        fTarget->MessageReceived(&remove);
        return;
    }
    BListView::KeyDown(bytes, numBytes);
}

void MovieLooperUI::ClipListView::MessageReceived(BMessage* message)
{
    type_code type;
    if (message->WasDropped()) {
        // The message is passed on as it came, so the target still sees it as dropped and adds the
        // files. A drop without "refs" ends here.
        if (message->GetInfo("refs", &type) == B_OK && fTarget)
            fTarget->MessageReceived(message);
        return;
    }
    // Hands on a load request that was delivered to the list itself.
    if (message->what == MOVIE_LOOPER_LOAD_CLIP && fTarget) {
        fTarget->MessageReceived(message);
        return;
    }
    BListView::MessageReceived(message);
}
