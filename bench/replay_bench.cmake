target_link_libraries(${bench_target} PRIVATE console_replay console_rundown)
target_link_libraries(${bench_target} PRIVATE bench_qt_main)
