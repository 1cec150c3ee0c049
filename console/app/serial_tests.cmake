# Read by CTest after the discovered tests. Two consoles and a simulated server in one process
# wait on each other's first looks; with a full parallel run beside them those looks were seen
# to take longer than the test's waits, so this test runs alone.
set_tests_properties(TwoConsolesTest.SavesNamesDescriptionsAndRatingsReachTheOtherConsole
                     PROPERTIES RUN_SERIAL ON)
