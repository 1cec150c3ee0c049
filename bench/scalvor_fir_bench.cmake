find_package(PkgConfig REQUIRED)
pkg_check_modules(SWS REQUIRED IMPORTED_TARGET libswscale libavutil)
target_link_libraries(${bench_target} PRIVATE Scalvor_obj PkgConfig::SWS)
