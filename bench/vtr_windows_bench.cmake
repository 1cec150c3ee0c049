target_link_libraries(${bench_target} PRIVATE console_windows console_devices)
target_link_libraries(${bench_target} PRIVATE bench_qt_main)
