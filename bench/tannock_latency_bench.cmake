target_link_libraries(${bench_target} PRIVATE devserver testing_peers bench_qt_main)
