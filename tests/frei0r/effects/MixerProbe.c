/* A two-input mixer (RGBA8888): red from the first frame, green from the
 * second, blue the first's blue minus the second's. Built a second time as
 * a three-input mixer, which has no slot. */
#include "Probe.h"

typedef struct {
    unsigned int width;
    unsigned int height;
} mixer_t;

PROBE_WITHOUT_PARAMETERS

void f0r_get_plugin_info(f0r_plugin_info_t* info)
{
    probe_describe(info, PROBE_NAME, PROBE_TYPE, F0R_COLOR_MODEL_RGBA8888, 0,
                   "Red of one, green of the other");
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height)
{
    probe_check_size(width, height);
    mixer_t* mixer = calloc(1, sizeof *mixer);
    mixer->width = width;
    mixer->height = height;
    probe_width = width;
    probe_height = height;
    probe_instances++;
    return mixer;
}

void f0r_destruct(f0r_instance_t instance)
{
    probe_instances--;
    free(instance);
}

/* The host must not call f0r_update for a mixer. */
void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe, uint32_t* outframe)
{
    (void)instance;
    (void)time;
    (void)inframe;
    (void)outframe;
    abort();
}

void f0r_update2(f0r_instance_t instance, double time, const uint32_t* inframe1,
                 const uint32_t* inframe2, const uint32_t* inframe3, uint32_t* outframe)
{
    mixer_t* mixer = instance;
    (void)inframe3;
    probe_enter_update(time);
    probe_check_frame(inframe1);
    probe_check_frame(inframe2);
    probe_check_frame(outframe);
    const uint8_t* a = (const uint8_t*)inframe1;
    const uint8_t* b = (const uint8_t*)inframe2;
    uint8_t* out = (uint8_t*)outframe;
    for (size_t i = 0; i < (size_t)mixer->width * mixer->height; i++) {
        out[4 * i + 0] = a[4 * i + 0];
        out[4 * i + 1] = b[4 * i + 1];
        out[4 * i + 2] = (uint8_t)(a[4 * i + 2] - b[4 * i + 2]);
        out[4 * i + 3] = 0xFF;
    }
    probe_leave_update();
}
