/*
 * Puts a frei0r two-input effect behind the host's table of mixer functions.
 * frei0r_mixer_instantiate builds the instance, the mixer and the view and keeps them behind the
 * plug-in's data pointer, from which the callbacks fetch them. For each output frame Mix loads
 * both inputs into the instance row by row, then runs the effect straight into the output bitmap.
 */
#include "Frei0rMixer.h"

#include "Frei0rInstance.h"
#include "Frei0rSettingsView.h"
#include "HostFrame.h"
#include "OS.h"
#include "TCPlugin.h"

namespace
{

struct frei0r_mixer_private {
    Frei0rInstance* instance;
    Frei0rMixer* mixer;
    Frei0rSettingsView* view;
};

frei0r_mixer_private* private_of(tc_mixer_plugin* self)
{
    return static_cast<frei0r_mixer_private*>(self->data);
}

void frei0r_mixer_mix(tc_mixer_plugin* self, BBitmap* first, BBitmap* second, BBitmap* output)
{
    private_of(self)->mixer->Mix(first, second, output);
}

void frei0r_mixer_free(tc_mixer_plugin* self)
{
    frei0r_mixer_private* data = private_of(self);
    // The view and the mixer hold pointers into the instance, so it is deleted after them.
    delete data->view;
    delete data->mixer;
    delete data->instance;
    delete data;
    self->data = nullptr;
}

BRect frei0r_mixer_getOutputSize(tc_mixer_plugin* self, BRect first, BRect second)
{
    return private_of(self)->mixer->OutputSize(first, second);
}

BView* frei0r_mixer_getUI(tc_mixer_plugin* self)
{
    return private_of(self)->view;
}

} // namespace

Frei0rMixer::Frei0rMixer(Frei0rInstance* instance) : fInstance(instance) {}

void Frei0rMixer::Mix(BBitmap* first, BBitmap* second, BBitmap* output)
{
    if (output == nullptr)
        return;
    const HostFrame out(output);
    if (out.bits == nullptr)
        return;
    // A missing frame ends the test before Prepare is asked. When Prepare fails with both frames
    // present, the first is passed on and the second ignored.
    if (first == nullptr || second == nullptr || !fInstance->Prepare(out.width, out.height, 2)) {
        MixRows(first != nullptr ? first : second, nullptr, output,
                [](const uint32*, const uint32*, uint32*, int32) {});
        return;
    }
    FrameAdapter& frames = fInstance->Frames();
    int32 row = 0;
    MixRows(first, second, output,
            [&](const uint32* firstRow, const uint32* secondRow, uint32*, int32) {
                // row both names the row to fill and counts those delivered: for an output of 480
                // rows it must reach 480 before the effect is run.
                frames.TakeRow(firstRow, row, 0);
                frames.TakeRow(secondRow, row, 1);
                row++;
            });
    // MixRows copies instead when one of the frames has no pixels.
    if (row == out.height)
        fInstance->Run(fClock.Next(system_time()), out.bits, out.bytesPerRow);
}

void* frei0r_mixer_instantiate(const Frei0rEffectInfo& info)
{
    Frei0rInstance* instance = Frei0rInstance::Create(info);
    if (instance == nullptr)
        return nullptr;
    frei0r_mixer_private* data =
        new frei0r_mixer_private{instance, new Frei0rMixer(instance), nullptr};
    data->view = new Frei0rSettingsView(instance->Info(), &instance->Parameters(), nullptr);
    tc_mixer_plugin* self = new tc_mixer_plugin;
    self->mix = frei0r_mixer_mix;
    self->free = frei0r_mixer_free;
    self->getOutputSize = frei0r_mixer_getOutputSize;
    self->getUI = frei0r_mixer_getUI;
    self->data = data;
    return self;
}
