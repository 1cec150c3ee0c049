# The device windows shown offscreen: brings its own main, which makes the widgets' application
# object.
target_link_libraries(${bench_target} PRIVATE console_windows_ui)
