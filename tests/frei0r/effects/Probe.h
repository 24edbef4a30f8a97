/* What the test effects share: they check that the host keeps frei0r's
 * promises and abort when it does not, and they count what the host did in
 * data symbols a test reads through the add-on image calls. */
#ifndef PROBE_H
#define PROBE_H

#include <stdint.h>
#include <stdlib.h>

#include <frei0r.h>

#define PROBE_EXPORT

PROBE_EXPORT int probe_inits;
PROBE_EXPORT int probe_deinits;
PROBE_EXPORT int probe_instances;
PROBE_EXPORT unsigned int probe_width;
PROBE_EXPORT unsigned int probe_height;
PROBE_EXPORT double probe_time;
PROBE_EXPORT int probe_updates;

static volatile int probe_updating;

int f0r_init(void)
{
    probe_inits++;
    return 1;
}

void f0r_deinit(void)
{
    probe_deinits++;
}

/* What every test effect's info record says but its name, type, model,
 * parameter count and explanation. */
static inline void probe_describe(f0r_plugin_info_t* info, const char* name, int type, int model,
                                  int params, const char* explanation)
{
    info->name = name;
    info->author = "Tapioca Circus tests";
    info->plugin_type = type;
    info->color_model = model;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = 1;
    info->minor_version = 0;
    info->num_params = params;
    info->explanation = explanation;
}

/* The parameter calls of an effect without parameters; setting one while
 * it updates still breaks frei0r's rule. */
#define PROBE_WITHOUT_PARAMETERS                                                                   \
    void f0r_get_param_info(f0r_param_info_t* info, int index)                                     \
    {                                                                                              \
        (void)info;                                                                                \
        (void)index;                                                                               \
    }                                                                                              \
    void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index)                \
    {                                                                                              \
        probe_check_not_updating();                                                                \
        (void)instance;                                                                            \
        (void)param;                                                                               \
        (void)index;                                                                               \
    }                                                                                              \
    void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index)                \
    {                                                                                              \
        (void)instance;                                                                            \
        (void)param;                                                                               \
        (void)index;                                                                               \
    }

static inline void probe_check_size(unsigned int width, unsigned int height)
{
    if (width < 8 || height < 8 || width > 2048 || height > 2048 || width % 8 || height % 8)
        abort();
}

static inline void probe_check_frame(const void* frame)
{
    if (frame == NULL || (uintptr_t)frame % 16 != 0)
        abort();
}

/* frei0r forbids setting a parameter while the effect updates. */
static inline void probe_enter_update(double time)
{
    if (probe_updating)
        abort();
    probe_updating = 1;
    probe_time = time;
    probe_updates++;
}

static inline void probe_leave_update(void)
{
    probe_updating = 0;
}

static inline void probe_check_not_updating(void)
{
    if (probe_updating)
        abort();
}

#endif
