/* A filter that shows what it was given: the frame's first byte inverted,
 * the second replaced by the alpha it saw, the third as it came, 0x7F in
 * the fourth. Built once per colour model. */
#include "Probe.h"

typedef struct {
    unsigned int width;
    unsigned int height;
} probe_t;

PROBE_WITHOUT_PARAMETERS

void f0r_get_plugin_info(f0r_plugin_info_t* info)
{
    probe_describe(info, PROBE_NAME, F0R_PLUGIN_TYPE_FILTER, PROBE_MODEL, 0,
                   "Shows the bytes and alpha it is given");
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height)
{
    probe_check_size(width, height);
    probe_t* probe = calloc(1, sizeof *probe);
    probe->width = width;
    probe->height = height;
    probe_width = width;
    probe_height = height;
    probe_instances++;
    return probe;
}

void f0r_destruct(f0r_instance_t instance)
{
    probe_instances--;
    free(instance);
}

void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe, uint32_t* outframe)
{
    probe_t* probe = instance;
    probe_enter_update(time);
    probe_check_frame(inframe);
    probe_check_frame(outframe);
    const uint8_t* in = (const uint8_t*)inframe;
    uint8_t* out = (uint8_t*)outframe;
    for (size_t i = 0; i < (size_t)probe->width * probe->height; i++) {
        out[4 * i + 0] = (uint8_t)(255 - in[4 * i + 0]);
        out[4 * i + 1] = in[4 * i + 3];
        out[4 * i + 2] = in[4 * i + 2];
        out[4 * i + 3] = 0x7F;
    }
    probe_leave_update();
}
