target_link_libraries(${bench_target} PRIVATE console_serverlink Qt6::Gui)
