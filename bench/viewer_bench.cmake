# The viewer against the console's playlist server, and its grid drawn in a window: it brings
# its own main, which makes the widgets' application object.
target_link_libraries(${bench_target} PRIVATE viewer_ui console_rundown)
