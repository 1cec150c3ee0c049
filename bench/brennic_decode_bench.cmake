# The library's video path with the scripted server and test media of its tests, beside
# libavcodec, libyuv and libswscale on the same data.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BRENNIC_BENCH_AV REQUIRED IMPORTED_TARGET libavcodec libavutil libswscale)
find_library(YUV_LIB yuv REQUIRED)
find_path(YUV_INCLUDE libyuv.h REQUIRED)
target_sources(${bench_target} PRIVATE
  ${PROJECT_SOURCE_DIR}/Modules/Brennic/fake_media_server_test.cpp
  ${PROJECT_SOURCE_DIR}/Modules/Brennic/test_media_encoder_test.cpp)
target_include_directories(${bench_target} PRIVATE ${YUV_INCLUDE})
target_link_libraries(${bench_target} PRIVATE Brennic_obj PkgConfig::BRENNIC_BENCH_AV ${YUV_LIB}
                      GTest::gtest)
