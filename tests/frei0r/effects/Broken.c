/* A filter (BGRA8888) whose records lie in one way, chosen when it is
 * built: BROKEN_NO_NAME, BROKEN_PARAM_COUNT (claims three parameters,
 * describes one), BROKEN_PARAM_TYPE, BROKEN_MODEL, BROKEN_TYPE,
 * BROKEN_VERSION, BROKEN_NO_UPDATE2 (a mixer without f0r_update2),
 * BROKEN_NULL_CONSTRUCT (never gives an instance) or BROKEN_SMALL_ONLY
 * (gives none wider than 1024). Otherwise it passes frames through. */
#include <string.h>

#include "Probe.h"

typedef struct {
    size_t bytes;
} broken_t;

void f0r_get_plugin_info(f0r_plugin_info_t* info)
{
    probe_describe(info, PROBE_NAME, F0R_PLUGIN_TYPE_FILTER, F0R_COLOR_MODEL_BGRA8888, 1,
                   "Broken on purpose");
#if defined(BROKEN_NO_NAME)
    info->name = NULL;
#elif defined(BROKEN_PARAM_COUNT)
    info->num_params = 3;
#elif defined(BROKEN_MODEL)
    info->color_model = 7;
#elif defined(BROKEN_TYPE)
    info->plugin_type = 9;
#elif defined(BROKEN_VERSION)
    info->frei0r_version = FREI0R_MAJOR_VERSION + 1;
#elif defined(BROKEN_NO_UPDATE2)
    info->plugin_type = F0R_PLUGIN_TYPE_MIXER2;
#endif
}

void f0r_get_param_info(f0r_param_info_t* info, int index)
{
    if (index != 0)
        return;
    info->name = "amount";
    info->type = F0R_PARAM_DOUBLE;
    info->explanation = NULL;
#if defined(BROKEN_PARAM_TYPE)
    info->type = 9;
#endif
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height)
{
#if defined(BROKEN_NULL_CONSTRUCT)
    (void)width;
    (void)height;
    return NULL;
#else
#if defined(BROKEN_SMALL_ONLY)
    if (width > 1024)
        return NULL;
#endif
    probe_check_size(width, height);
    broken_t* broken = malloc(sizeof *broken);
    broken->bytes = (size_t)width * height * 4;
    return broken;
#endif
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
    (void)index;
    *(double*)param = 0.5;
}

void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe, uint32_t* outframe)
{
    (void)time;
    memcpy(outframe, inframe, ((broken_t*)instance)->bytes);
}
