/*
 * Joins a frei0r instance, its settings view and a clock behind the host's filter callbacks. Each
 * frame is copied into the instance's input, run through the effect and written back over the same
 * bitmap. When the bitmap has no bits or Prepare fails, the frame stays as it came.
 */
#include "Frei0rFilter.h"

#include "FrameClock.h"
#include "Frei0rInstance.h"
#include "Frei0rSettingsView.h"
#include "HostFrame.h"
#include "OS.h"
#include "TCPlugin.h"

namespace
{

struct frei0r_filter_private {
    Frei0rInstance* instance;
    Frei0rSettingsView* view;
    FrameClock clock;
};

frei0r_filter_private* private_of(tc_filter_plugin* self)
{
    return static_cast<frei0r_filter_private*>(self->data);
}

void frei0r_filter_filter(tc_filter_plugin* self, BBitmap* bitmap)
{
    if (bitmap == nullptr)
        return;
    frei0r_filter_private* data = private_of(self);
    const HostFrame frame(bitmap);
    if (frame.bits == nullptr || !data->instance->Prepare(frame.width, frame.height, 1))
        return;
    // Prepare has to come first, as it sizes the frame filled here. The input is a copy because
    // Run may let the effect write straight into these bits.
    data->instance->Frames().TakeFrame(frame.bits, frame.bytesPerRow, 0);
    data->instance->Run(data->clock.Next(system_time()), frame.bits, frame.bytesPerRow);
}

void frei0r_filter_free(tc_filter_plugin* self)
{
    // The view was given a pointer to the parameters inside the instance, so it is deleted before
    // the instance.
    frei0r_filter_private* data = private_of(self);
    delete data->view;
    delete data->instance;
    delete data;
    self->data = nullptr;
}

BView* frei0r_filter_getUI(tc_filter_plugin* self)
{
    return private_of(self)->view;
}

} // namespace

void* frei0r_filter_instantiate(const Frei0rEffectInfo& info)
{
    Frei0rInstance* instance = Frei0rInstance::Create(info);
    if (instance == nullptr)
        return nullptr;
    frei0r_filter_private* data = new frei0r_filter_private{instance, nullptr, {}};
    data->view = new Frei0rSettingsView(instance->Info(), &instance->Parameters(), nullptr);
    tc_filter_plugin* self = new tc_filter_plugin;
    self->filter = frei0r_filter_filter;
    self->free = frei0r_filter_free;
    self->getUI = frei0r_filter_getUI;
    self->data = data;
    return self;
}
