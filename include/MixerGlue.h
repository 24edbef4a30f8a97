#pragma once
// The instance glue both stock mixers share: a private record holding a
// worker (a TwoFrameMixer) as `mixer` and a settings view offering the
// background choice as `ui`, behind a tc_mixer_plugin. A mixer names its own
// record and slot functions, which call these. Header-only, so each add-on
// carries its own copy.

#include "Rect.h"
#include "TCPlugin.h"
#include "TwoFrameMixer.h"

class BBitmap;
class BView;

template <class Private> struct MixerGlue {
    static Private* Of(tc_mixer_plugin* self) { return static_cast<Private*>(self->data); }

    // The record gets `slots`' functions; the view is made with `viewFrame`,
    // the name "ui" and the worker it drives.
    template <class Worker, class View>
    static tc_mixer_plugin* Instantiate(BRect viewFrame, const tc_mixer_plugin& slots)
    {
        Private* data = new Private;
        tc_mixer_plugin* self = new tc_mixer_plugin(slots);
        data->mixer = new Worker;
        data->ui = new View(viewFrame, "ui", data->mixer);
        self->data = data;
        return self;
    }

    // The background the view chose goes first, when both frames are there.
    static void Mix(tc_mixer_plugin* self, BBitmap* first, BBitmap* second, BBitmap* output)
    {
        Private* data = Of(self);
        BBitmap* back;
        BBitmap* over;
        TwoFrameMixer::Order(first, second, data->ui->GetBackground(), &back, &over);
        data->mixer->Mix(back, over, output);
    }

    static void Free(tc_mixer_plugin* self)
    {
        Private* data = Of(self);
        delete data->ui;
        delete data->mixer;
        delete data;
    }

    static BRect OutputSize(tc_mixer_plugin* self, BRect first, BRect second)
    {
        return Of(self)->mixer->OutputSize(first, second);
    }

    static BView* UI(tc_mixer_plugin* self) { return Of(self)->ui; }
};
