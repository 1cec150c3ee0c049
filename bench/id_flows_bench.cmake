target_link_libraries(${bench_target} PRIVATE console_wiring console_mediadb console_rundown console_serverlink testing_peers)
target_link_libraries(${bench_target} PRIVATE bench_qt_main)
