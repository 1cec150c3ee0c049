# The worker pools beside libswscale with threads, libyuv bands and a parallel memcpy.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SWS REQUIRED IMPORTED_TARGET libswscale libavutil)
find_library(YUV_LIB yuv REQUIRED)
find_path(YUV_INCLUDE libyuv.h REQUIRED)
target_include_directories(${bench_target} PRIVATE ${YUV_INCLUDE})
target_link_libraries(${bench_target} PRIVATE Malvic_obj PkgConfig::SWS ${YUV_LIB})
