# The media streamer and the scripted server of the library's tests.
target_sources(${bench_target} PRIVATE
  ${PROJECT_SOURCE_DIR}/Modules/Brennic/fake_media_server_test.cpp)
target_link_libraries(${bench_target} PRIVATE Brennic_obj)
