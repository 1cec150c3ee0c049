# The console composed as the program composes it, the program itself and the simulator program.
target_link_libraries(${bench_target} PRIVATE console_app_ui Qt6::Widgets)
target_compile_definitions(${bench_target} PRIVATE VORTAN_PROGRAM="$<TARGET_FILE:Vortan>"
                                                   VORTAN_SIM_PROGRAM="$<TARGET_FILE:VortanServerSim>")
add_dependencies(${bench_target} Vortan VortanServerSim)
