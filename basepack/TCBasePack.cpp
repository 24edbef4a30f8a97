// The stock library's table. A descriptor's position is its index in the
// host's catalogue, kept across loads, so rows are never reordered.

#include "AlphaMixer.h"
#include "ChannelWhacker.h"
#include "FullScreenOut.h"
#include "InvertFilt.h"
#include "MovieLooper.h"
#include "TCPlugin.h"

namespace
{

tc_plugin movie_looper = {TC_SOURCE_PLUGIN, "Movie Looper", movie_looper_instantiate};
tc_plugin alpha_mixer = {TC_MIXER_PLUGIN, "Alpha Mixer", instantiate_alpha_mixer};
tc_plugin invert_filter = {TC_FILTER_PLUGIN, "Invert Filter", instantiate_invert_filter};
tc_plugin channel_whack = {TC_FILTER_PLUGIN, "Channel Whacker Filter",
                           instantiate_channel_whacker_filter};
tc_plugin fullscreen_output = {TC_OUTPUT_PLUGIN, "Fullscreen Output",
                               instantiate_fullscreen_output};

tc_plugin* plugins[] = {
    &movie_looper,
    &alpha_mixer,
    &invert_filter,
    &channel_whack,
    &fullscreen_output,
    nullptr,
};

} // namespace

TC_EXPORT tc_plugin** get_plugins()
{
    return plugins;
}
