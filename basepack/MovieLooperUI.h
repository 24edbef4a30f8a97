#pragma once
// The movie looper's settings view: a clip list that movie files are
// dropped on, the position bar with the clip's start and end points, the
// playing direction and the points as text. Runs on its window's thread.

#include <string>
#include <vector>

#include "ListView.h"
#include "RetiredFrames.h"
#include "View.h"
#include "VideoReader.h"

class BBitmap;
class BLocker;
class BRadioButton;
class BStringView;
struct property_info;

enum {
    MOVIE_LOOPER_LOAD_CLIP = 'lvid',     // the clip list's selection message
    MOVIE_LOOPER_SET_START = 'sspt',     // "where" int64, from the position bar
    MOVIE_LOOPER_SET_END = 'sept',       // "where" int64, from the position bar
    MOVIE_LOOPER_SET_DIRECTION = 'spld', // "dir" int32, from a direction button
    MOVIE_LOOPER_REMOVE_CLIP = 'rmcl',   // "index" int32, from the clip list's Delete key
    MOVIE_LOOPER_MOVE_CLIP = 'mvcl',     // "from", "to" int32, a row dragged within the clip list
};

class MovieLooperUI : public BView {
public:
    class PositionIndicator;
    class ClipListView;

    MovieLooperUI(BRect frame, const char* name, VideoReader* reader, BBitmap** frameBitmap, BLocker* frameLock);
    ~MovieLooperUI() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void GetPreferredSize(float* width, float* height) override;
    // Scripting: "Clips", the clip list with each clip's file, points and
    // direction and the clip that plays (MovieLooperUIClipList.cpp); the
    // loop's points as "Start" and "End" (int32 frames), and how many beats
    // of the tempo it lasts as "Beats".
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override;
    status_t GetSupportedSuites(BMessage* data) override;

    // The run loop sends the 'draw's, so it collects what clip changes retire.
    RetiredFrames& Retired() { return fRetired; }

private:
    void AddFiles(BMessage* message);
    void LoadClip();
    // Marks row index as its clip can or cannot be played.
    void MarkClip(int32 index, status_t playable);
    void SelectQuietly(int32 index);
    // True when the message was a scripting request of this view's own.
    bool AnswerScript(BMessage* message);
    void GetClips(BMessage* clips) const;
    // Replaces the clip list; what cannot be added is told in `skipped`.
    void SetClips(const BMessage& clips, std::vector<std::string>* skipped);
    void RemoveClip(int32 index);
    void MoveClip(int32 from, int32 to);
    // The loop's start or end point, as the position bar sets it.
    void SetPoint(bool start, int64 where);
    // "Start", "End" and "Beats".
    static const property_info* LoopProperties();
    bool AnswerLoopScript(BMessage* message);
    bool AnswerBeats(BMessage* message, const char* property);

    PositionIndicator* fIndicator;
    ClipListView* fClipList;
    BRadioButton* fForwardsButton;
    BRadioButton* fBackwardsButton;
    BRadioButton* fBackAndForthButton;
    BStringView* fStartString;
    BStringView* fEndString;
    VideoReader* fReader;
    BBitmap** fFrame;
    BLocker* fFrameLock;
    float fPreferredWidth;
    float fPreferredHeight;
    clip_direction fDirection;
    // Frame bitmaps that clip changes replaced, kept until the preview has
    // drawn every 'draw' that named them (see TC_DRAW).
    RetiredFrames fRetired;
};

class MovieLooperUI::ClipListView : public BListView {
public:
    ClipListView(BRect frame, const char* name, BView* target);
    ~ClipListView() override;

    void MessageReceived(BMessage* message) override;
    void Draw(BRect updateRect) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    // A row dragged within the list moves there when the button is released.
    bool InitiateDrag(BPoint point, int32 index, bool wasSelected) override;

    bool DropHighlight() const { return fDropHighlight; }

private:
    // The row a dragged row would take at where: the one under it, or the
    // last one below them all.
    int32 DropRow(BPoint where) const;

    rgb_color fHighlightColor;
    bool fDropHighlight;
    // The row being dragged, or -1; the row it would take.
    int32 fMovingRow = -1;
    int32 fDropRow = -1;
    BView* fTarget;
};

class MovieLooperUI::PositionIndicator : public BView {
public:
    PositionIndicator(BRect frame, const char* name);
    ~PositionIndicator() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void KeyUp(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focused = true) override;

    void SetLength(int64 length, int64 duration);
    void SetStart(int64 frame);
    void SetStartWithRedraw(int64 frame);
    void SetEnd(int64 frame);
    void SetEndWithRedraw(int64 frame);
    void SetPosition(int64 frame);
    void ResetPoints();
    void StepStartForward();
    void StepStartBackward();
    void StepEndForward();
    void StepEndBackward();
    void DrawKnob(float x);

    int64 Length() const { return fLength; }
    int64 Start() const { return fStart; }
    int64 End() const { return fEnd; }
    int64 Position() const { return fPosition; }
    float StartX() const { return fStartX; }
    float EndX() const { return fEndX; }
    float PositionX() const { return fPositionX; }

private:
    void Report(uint32 what, int64 value);
    float KnobX(int64 frame) const;
    int64 FrameAt(float x) const;
    void Redraw(BRect rect);

    rgb_color fFocusColor;
    rgb_color fRangeColor;
    rgb_color fOutsideColor;
    rgb_color fKnobColor;
    int64 fLength;
    int64 fDuration;
    float fStartX;
    float fPositionX;
    float fEndX;
    int64 fStart;
    int64 fPosition;
    int64 fEnd;
    bool fDraggingStart;
    bool fDraggingEnd;
};
