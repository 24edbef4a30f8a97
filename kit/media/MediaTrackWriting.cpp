/*
 * Passes the writing calls of a track to its encoder; a track opened for reading has none and
 * answers B_NOT_ALLOWED.
 */
#include "MediaTrack.h"

#include "private/TrackEncoder.h"

status_t BMediaTrack::SetQuality(float quality)
{
    return fEncoder ? fEncoder->SetQuality(quality) : B_NOT_ALLOWED;
}

status_t BMediaTrack::GetQuality(float* quality) const
{
    if (!quality)
        return B_BAD_VALUE;
    if (!fEncoder)
        return B_NOT_ALLOWED;
    *quality = fEncoder->Quality();
    // The quality is filled in even if the encoder has failed; the status tells which.
    return fEncoder->InitCheck();
}

status_t BMediaTrack::SetEncoderPreset(const char* preset)
{
    return fEncoder ? fEncoder->SetPreset(preset) : B_NOT_ALLOWED;
}

status_t BMediaTrack::WriteFrames(const void* data, int64 frameCount, media_encode_info* info)
{
    if (!fEncoder)
        return B_NOT_ALLOWED;
    // Exactly one picture is taken per call; other counts are refused before reaching the encoder.
    if (!data || frameCount != 1)
        return B_BAD_VALUE;
    return fEncoder->Write(data, info);
}

status_t BMediaTrack::Flush()
{
    return fEncoder ? fEncoder->Flush() : B_NOT_ALLOWED;
}
