# Rirade's global allocator against glibc's calloc and, in a second copy of the program with it
# preloaded, jemalloc (libjemalloc-dev, for this benchmark only).
target_link_libraries(${bench_target} PRIVATE Rirade_obj)
