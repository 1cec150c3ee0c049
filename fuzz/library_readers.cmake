# Library readers: media-streamer headers, status records, MP4 and WAV walks, scaled colour paths.

# The media streamer's records on a data connection and the command link's replies, sent by the
# library tests' scripted server (compiled in: it holds no tests of its own).
vortan_fuzz_target(brennic_records LINK Brennic_obj)
if(TARGET fuzz_brennic_records)
  target_sources(fuzz_brennic_records PRIVATE
                 ${PROJECT_SOURCE_DIR}/Modules/Brennic/fake_media_server_test.cpp)
endif()

# The status IPC ring another process writes, and the user-data record in MP4 and WAV files.
vortan_fuzz_target(status_ipc LINK Rirade_obj)
vortan_fuzz_target(media_file_walks LINK Rirade_obj)

# The colour converters' reductions and scaled requests.
vortan_fuzz_target(chromant_scaled LINK Chromant_obj)
