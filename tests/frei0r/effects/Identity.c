/* out = in: the bridge's own cost is measured around it. Built once per
 * colour model. */
#include <string.h>

#include "Probe.h"

typedef struct {
    size_t bytes;
} identity_t;

void f0r_get_plugin_info(f0r_plugin_info_t* info)
{
    info->name = PROBE_NAME;
    info->author = "Tapioca Circus tests";
    info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
    info->color_model = PROBE_MODEL;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = 1;
    info->minor_version = 0;
    info->num_params = 0;
    info->explanation = "Gives back the frame it is given";
}

void f0r_get_param_info(f0r_param_info_t* info, int index)
{
    (void)info;
    (void)index;
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height)
{
    probe_check_size(width, height);
    identity_t* identity = malloc(sizeof *identity);
    identity->bytes = (size_t)width * height * 4;
    return identity;
}

void f0r_destruct(f0r_instance_t instance)
{
    free(instance);
}

void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index)
{
    (void)instance;
    (void)param;
    (void)index;
}

void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index)
{
    (void)instance;
    (void)param;
    (void)index;
}

void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe, uint32_t* outframe)
{
    (void)time;
    memcpy(outframe, inframe, ((identity_t*)instance)->bytes);
}
