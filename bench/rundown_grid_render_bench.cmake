# The rundown grid drawn into its widget: brings its own main, which makes the widgets'
# application object.
target_link_libraries(${bench_target} PRIVATE console_rundown_ui)
