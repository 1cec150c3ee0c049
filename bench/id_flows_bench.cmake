target_link_libraries(${bench_target} PRIVATE console_serverlink_idflows testing_peers)
target_link_libraries(${bench_target} PRIVATE bench_qt_main)
