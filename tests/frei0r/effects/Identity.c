/* out = in: the bridge's own cost is measured around it. Built once per
 * colour model. */
#include <string.h>

#include "Probe.h"

typedef struct {
    size_t bytes;
} identity_t;

PROBE_WITHOUT_PARAMETERS

void f0r_get_plugin_info(f0r_plugin_info_t* info)
{
    probe_describe(info, PROBE_NAME, F0R_PLUGIN_TYPE_FILTER, PROBE_MODEL, 0,
                   "Gives back the frame it is given");
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height)
{
    probe_check_size(width, height);
    identity_t* identity = malloc(sizeof *identity);
    /* Four bytes a pixel, widened to size_t before the multiplication: 64 x 48 gives 12288. */
    identity->bytes = (size_t)width * height * 4;
    return identity;
}

void f0r_destruct(f0r_instance_t instance)
{
    free(instance);
}

void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe, uint32_t* outframe)
{
    (void)time;
    /* Copies the byte count fixed by f0r_construct, so both frames must have the constructed size,
       with rows packed without padding, and must not overlap. */
    memcpy(outframe, inframe, ((identity_t*)instance)->bytes);
}
