/*
 * Defines the wildcard formats as all-zero records, which match anything in a request.
 */
#include "MediaFormats.h"

const media_raw_video_format media_raw_video_format::wildcard = {};
const media_encoded_video_format media_encoded_video_format::wildcard = {};
const media_raw_audio_format media_raw_audio_format::wildcard = {};
const media_encoded_audio_format media_encoded_audio_format::wildcard = {};
