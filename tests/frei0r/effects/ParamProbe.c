/* A filter with one parameter of every type that writes its values into
 * the first pixels of the frame (BGRA8888), the rest passed through:
 * pixel 0 blue = the switch (255 on), pixel 1 blue = the amount × 255,
 * pixel 2 = the tint, pixel 3 blue and green = the spot's x and y × 255,
 * pixel 4 blue = the label's length. */
#include <string.h>

#include "Probe.h"

typedef struct {
    unsigned int width;
    unsigned int height;
    double on;
    double amount;
    f0r_param_color_t tint;
    f0r_param_position_t spot;
    char label[64];
    char* labelView;
} params_t;

void f0r_get_plugin_info(f0r_plugin_info_t* info)
{
    probe_describe(info, "Parameter Probe", F0R_PLUGIN_TYPE_FILTER, F0R_COLOR_MODEL_BGRA8888, 5,
                   "Writes its parameters into the frame");
}

void f0r_get_param_info(f0r_param_info_t* info, int index)
{
    /* The position in this table is the index that the set and get calls switch on, and the number
       of rows must match the 5 given to probe_describe. */
    static const f0r_param_info_t params[] = {
        {"switch", F0R_PARAM_BOOL, "Turns it on"},
        {"amount", F0R_PARAM_DOUBLE,
         "How much of it there is, from none at all to all of it, "
         "with a long explanation that needs more than one line"},
        {"tint", F0R_PARAM_COLOR, "The colour"},
        {"spot", F0R_PARAM_POSITION, NULL},
        {"label", F0R_PARAM_STRING, "A text"},
    };
    *info = params[index];
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height)
{
    probe_check_size(width, height);
    params_t* p = calloc(1, sizeof *p);
    p->width = width;
    p->height = height;
    /* These are the values f0r_get_param_value reports until the host sets others. */
    p->on = 1;
    p->amount = 0.25;
    p->tint = (f0r_param_color_t){1.0f, 0.5f, 0.0f};
    p->spot = (f0r_param_position_t){0.75, 0.125};
    strcpy(p->label, "hello");
    probe_instances++;
    return p;
}

void f0r_destruct(f0r_instance_t instance)
{
    probe_instances--;
    free(instance);
}

void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index)
{
    params_t* p = instance;
    probe_check_not_updating();
    switch (index) {
    case 0:
        p->on = *(double*)param;
        break;
    case 1:
        p->amount = *(double*)param;
        break;
    case 2:
        p->tint = *(f0r_param_color_t*)param;
        break;
    case 3:
        p->spot = *(f0r_param_position_t*)param;
        break;
    case 4:
        /* Copies at most 63 bytes, so the last byte keeps the zero from calloc and ends the text.
           A shorter text is padded with zeros, which clears the tail of a longer one before it. */
        strncpy(p->label, *(char**)param, sizeof p->label - 1);
        break;
    }
}

void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index)
{
    params_t* p = instance;
    switch (index) {
    case 0:
        *(double*)param = p->on;
        break;
    case 1:
        *(double*)param = p->amount;
        break;
    case 2:
        *(f0r_param_color_t*)param = p->tint;
        break;
    case 3:
        *(f0r_param_position_t*)param = p->spot;
        break;
    case 4:
        /* The caller gets a pointer into the instance, not a copy: it shows later changes of the
           label and is valid only until f0r_destruct. */
        p->labelView = p->label;
        *(char**)param = p->labelView;
        break;
    }
}

/* Packs channels from 0 to 1 into an opaque word, blue in the lowest byte. Adding 0.5 rounds to
   the nearest step: the default tint (red 1, green 0.5, blue 0) becomes 0xFFFF8000. A value above
   1 would spill into the next channel. */
static uint32_t bgr(double b, double g, double r)
{
    return (uint32_t)(b * 255 + 0.5) | (uint32_t)(g * 255 + 0.5) << 8 |
           (uint32_t)(r * 255 + 0.5) << 16 | 0xFF000000u;
}

void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe, uint32_t* outframe)
{
    params_t* p = instance;
    probe_enter_update(time);
    probe_check_frame(inframe);
    probe_check_frame(outframe);
    /* The copy comes first because the five pixels below overwrite its start; the smallest
       accepted frame, 8 x 8, holds them in its first row. */
    memcpy(outframe, inframe, (size_t)p->width * p->height * 4);
    outframe[0] = bgr(p->on >= 0.5 ? 1 : 0, 0, 0);
    outframe[1] = bgr(p->amount, 0, 0);
    outframe[2] = bgr(p->tint.b, p->tint.g, p->tint.r);
    outframe[3] = bgr(p->spot.x, p->spot.y, 0);
    /* The length is stored unscaled, so "hello" gives 0xFF000005; with at most 63 characters it
       stays within the blue byte. */
    outframe[4] = (uint32_t)strlen(p->label) | 0xFF000000u;
    probe_leave_update();
}
