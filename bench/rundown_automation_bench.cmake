# The rundown windows' automation tick over full playlists.
target_link_libraries(${bench_target} PRIVATE console_rundown)
