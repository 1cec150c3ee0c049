# The SQLite yardstick is a benchmark-only dependency (libsqlite3-dev).
find_package(SQLite3 REQUIRED)
target_link_libraries(${bench_target} PRIVATE console_mediadb testing_peers SQLite::SQLite3)
target_link_libraries(${bench_target} PRIVATE bench_qt_main)
