target_link_libraries(${bench_target} PRIVATE console_newsroom)
target_link_libraries(${bench_target} PRIVATE bench_qt_main)
