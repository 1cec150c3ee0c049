target_link_libraries(${bench_target} PRIVATE console_devices)
