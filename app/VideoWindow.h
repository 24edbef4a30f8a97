#pragma once
// Shows video frames, scaled into a fixed picture inside a 5-pixel border;
// colour bars while there is no frame.

#include <Region.h>
#include <View.h>
#include <Window.h>

class BBitmap;

class VideoWindow : public BWindow {
public:
    VideoWindow(BRect frame, const char* title, bool small);

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

    class VideoView : public BView {
    public:
        VideoView(BRect frame, bool small);
        ~VideoView() override;

        void Draw(BRect update) override;
        void UpdateFrame(BBitmap* frame);
        void DrawColorBars();

        BBitmap* frameBitmap;
        BRect frameRect;
        BRegion* borderRegion;
        bool small;
    };

    VideoView* view;
};
