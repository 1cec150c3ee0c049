target_link_libraries(${bench_target} PRIVATE console_replay console_rundown console_windows)
