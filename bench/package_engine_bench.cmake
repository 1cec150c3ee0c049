target_link_libraries(${bench_target} PRIVATE console_playout console_mediadb testing_peers)
