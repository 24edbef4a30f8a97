/* A source (RGBA8888) that paints its time and its level: red = frames of
 * 1/100 s since its start (modulo 256), green = the level × 255, blue 0x40. */
#include "Probe.h"

typedef struct {
    unsigned int width;
    unsigned int height;
    double level;
} source_t;

void f0r_get_plugin_info(f0r_plugin_info_t* info)
{
    probe_describe(info, "Source Probe", F0R_PLUGIN_TYPE_SOURCE, F0R_COLOR_MODEL_RGBA8888, 1,
                   "Paints its time");
}

void f0r_get_param_info(f0r_param_info_t* info, int index)
{
    (void)index;
    info->name = "level";
    info->type = F0R_PARAM_DOUBLE;
    info->explanation = "Green";
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height)
{
    probe_check_size(width, height);
    source_t* source = calloc(1, sizeof *source);
    source->width = width;
    source->height = height;
    source->level = 0.5;
    /* These symbols are shared by all instances of the effect, so they hold the size of the latest
       one built, while f0r_update uses the instance's own. */
    probe_width = width;
    probe_height = height;
    probe_instances++;
    return source;
}

void f0r_destruct(f0r_instance_t instance)
{
    probe_instances--;
    free(instance);
}

void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index)
{
    (void)index;
    probe_check_not_updating();
    ((source_t*)instance)->level = *(double*)param;
}

void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index)
{
    (void)index;
    *(double*)param = ((source_t*)instance)->level;
}

void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe, uint32_t* outframe)
{
    source_t* source = instance;
    probe_enter_update(time);
    /* A source has no input, so the host must pass NULL here; a frame of any kind aborts. */
    if (inframe != NULL)
        abort();
    probe_check_frame(outframe);
    /* Rounds to the nearest hundredth, so that a time such as 0.29, whose product falls just below
       29, still gives 29. The remainder wraps it into a byte: 2.57 s is frame 257 and paints 1. */
    const uint8_t red = (uint8_t)((long)(time * 100 + 0.5) % 256);
    /* The level is expected between 0 and 1; the default 0.5 gives 128. */
    const uint8_t green = (uint8_t)(source->level * 255 + 0.5);
    uint8_t* out = (uint8_t*)outframe;
    for (size_t i = 0; i < (size_t)source->width * source->height; i++) {
        out[4 * i + 0] = red;
        out[4 * i + 1] = green;
        out[4 * i + 2] = 0x40;
        out[4 * i + 3] = 0xFF;
    }
    probe_leave_update();
}
