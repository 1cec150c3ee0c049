# Library readers: media-streamer headers, status records, MP4 and WAV walks, scaled colour paths.
