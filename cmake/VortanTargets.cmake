# Target helpers shared by every folder.
#
# Sources are collected per folder so that each area owns its own list: adding a file to an
# area needs no edit of a shared build file. Tests are the files ending in _test.cpp beside
# the code they test; each library gets one test binary.

include_guard(GLOBAL)

set(VORTAN_TEST_TIMEOUT 300)

function(_vortan_register_tests test_target)
  set(sanitizer_env "")
  if(VORTAN_SANITIZE)
    set(sanitizer_env ENVIRONMENT_MODIFICATION
        "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan_suppressions.txt")
  endif()
  gtest_discover_tests(${test_target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${VORTAN_TEST_TIMEOUT}
               ${sanitizer_env})
endfunction()

# Build cost. Nearly all of a clean build's time went into compiling sources one by one, each of
# which parsed the standard library, Qt and GoogleTest again and generated the same inline code
# again. With VORTAN_FAST_BUILD (GCC):
#   - every library and test target reuses one precompiled header of its kind (cmake/pch);
#   - every target (libraries, the plain C++ modules, tests, the test peers) compiles its
#     sources in batches of eight: a unity build, where one generated
#     build/.../Unity/unity_<n>_cxx.cxx includes eight sources;
#   - programs and shared libraries link with gold where the toolchain has it.
#   Clashes. The sources of a batch share one translation unit, so their file-local helpers
#   (unnamed namespace, or `static` at namespace scope) meet. Two helpers of the same name and
#   signature fail with "redefinition of ..."; two of different signatures compile, and a call
#   in one file may quietly pick the other file's overload. Batches follow the sorted file list,
#   so adding a file moves later files into other batches and two files that never met may meet.
#   The CTest check unity_file_local_names (scripts/check_unity_names.py) therefore fails when
#   two sources of one target declare a file-local name alike, whatever the batch. To mend a
#   clash, let one function in a header of the area serve both files when the helpers do the
#   same thing, or give each helper a name of its own. Only a file that truly cannot share a
#   translation unit (macros that leak, generated code) is compiled on its own, marked with a
#   comment saying why in the CMakeLists.txt beside its target:
#       set_source_files_properties(my_file.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
#   To build without batches at all, configure with -DVORTAN_FAST_BUILD=OFF;
#   - test code in RelWithDebInfo compiles with -Og -g1 (line tables for the backtraces); the
#     code under test keeps the build type's own flags in its libraries.
set(VORTAN_USE_FAST_BUILD FALSE)
if(VORTAN_FAST_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VORTAN_USE_FAST_BUILD TRUE)
endif()

function(_vortan_test_code_options target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-Og;-g1>")
endfunction()

function(_vortan_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()

if(VORTAN_USE_FAST_BUILD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=gold" VORTAN_HAS_GOLD)
  if(VORTAN_HAS_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()

# vortan_fast_build(<target> <kind>): kind is qt_core or qt_widgets for libraries and
# test_plain, test_qt_core or test_qt_widgets for tests.
function(vortan_fast_build target kind)
  if(NOT VORTAN_USE_FAST_BUILD)
    return()
  endif()
  if(kind MATCHES "^test_")
    _vortan_test_code_options(${target})
  endif()
  _vortan_unity(${target})
  target_precompile_headers(${target} REUSE_FROM vortan_pch_${kind})
endfunction()

# Sources of one folder, split into library sources and tests. main.cpp stays with the program.
function(_vortan_collect dir recurse out_lib out_tests)
  # Headers are listed too, so that a new header with Q_OBJECT reaches moc on the next build.
  if(recurse)
    file(GLOB_RECURSE all CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  else()
    file(GLOB all CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  endif()
  set(lib "")
  set(tests "")
  foreach(f IN LISTS all)
    get_filename_component(name "${f}" NAME)
    if(name MATCHES "_test\\.cpp$" OR name MATCHES "_test_support\\.h$")
      list(APPEND tests "${f}")
    elseif(NOT name STREQUAL "main.cpp")
      list(APPEND lib "${f}")
    endif()
  endforeach()
  # A folder with headers alone makes no library yet.
  set(has_cpp FALSE)
  foreach(f IN LISTS lib)
    if(f MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    set(lib "")
  endif()
  set(${out_lib} "${lib}" PARENT_SCOPE)
  set(${out_tests} "${tests}" PARENT_SCOPE)
endfunction()

# vortan_qt_area(NAME console_rundown [DEPENDS ...] [UI_DEPENDS ...])
#
# Logic in the folder itself (Qt Core and Network only: no widgets can be included) and windows
# in its ui/ subfolder, which becomes NAME_ui. Nothing is created for a folder without sources.
function(vortan_qt_area)
  cmake_parse_arguments(A "" "NAME" "DEPENDS;UI_DEPENDS;TEST_DEPENDS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")

  _vortan_collect("${dir}" OFF lib_src test_src)
  if(lib_src)
    add_library(${A_NAME} STATIC ${lib_src})
    set_target_properties(${A_NAME} PROPERTIES AUTOMOC ON)
    target_link_libraries(${A_NAME} PUBLIC Qt6::Core Qt6::Network platform_qt ${A_DEPENDS})
    vortan_fast_build(${A_NAME} qt_core)
    if(test_src)
      add_executable(${A_NAME}_test ${test_src})
      set_target_properties(${A_NAME}_test PROPERTIES AUTOMOC ON)
      target_link_libraries(${A_NAME}_test PRIVATE ${A_NAME} testing_qt_core_main ${A_TEST_DEPENDS})
      vortan_fast_build(${A_NAME}_test test_qt_core)
      _vortan_register_tests(${A_NAME}_test)
    endif()
  endif()

  if(EXISTS "${dir}/ui")
    _vortan_collect("${dir}/ui" OFF ui_src ui_test_src)
    set(ui_test_links "")
    if(ui_src)
      add_library(${A_NAME}_ui STATIC ${ui_src})
      set_target_properties(${A_NAME}_ui PROPERTIES AUTOMOC ON)
      target_link_libraries(${A_NAME}_ui PUBLIC Qt6::Widgets Qt6::PrintSupport platform_qt
                            ${A_UI_DEPENDS})
      vortan_fast_build(${A_NAME}_ui qt_widgets)
      if(TARGET ${A_NAME})
        target_link_libraries(${A_NAME}_ui PUBLIC ${A_NAME})
      endif()
      set(ui_test_links ${A_NAME}_ui)
    elseif(TARGET ${A_NAME})
      # An area without windows of its own may still test lower areas' windows composed with
      # its logic (a test goes with the highest area it composes); UI_DEPENDS names them.
      set(ui_test_links ${A_NAME} ${A_UI_DEPENDS})
    endif()
    if(ui_test_src AND ui_test_links)
      add_executable(${A_NAME}_ui_test ${ui_test_src})
      set_target_properties(${A_NAME}_ui_test PROPERTIES AUTOMOC ON)
      target_link_libraries(${A_NAME}_ui_test PRIVATE ${ui_test_links} testing_qt_widgets_main
                            ${A_TEST_DEPENDS})
      vortan_fast_build(${A_NAME}_ui_test test_qt_widgets)
      _vortan_register_tests(${A_NAME}_ui_test)
    endif()
  endif()
endfunction()

# vortan_module(NAME Rirade [DEPENDS ...] [VERSION_SCRIPT file])
#
# A shared library in plain C++ without Qt. Its code is compiled once into NAME_obj with hidden
# visibility, so only what is marked for export leaves the library; the tests link the same
# objects and so reach the internals too.
function(vortan_module)
  cmake_parse_arguments(A "" "NAME;VERSION_SCRIPT" "DEPENDS;TEST_DEPENDS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  _vortan_collect("${dir}" ON lib_src test_src)
  if(NOT lib_src)
    message(STATUS "${A_NAME}: no sources yet")
    return()
  endif()

  add_library(${A_NAME}_obj OBJECT ${lib_src})
  set_target_properties(${A_NAME}_obj PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${A_NAME}_obj PUBLIC ${A_DEPENDS} Threads::Threads)
  if(VORTAN_USE_FAST_BUILD)
    _vortan_unity(${A_NAME}_obj)
  endif()

  add_library(${A_NAME} SHARED $<TARGET_OBJECTS:${A_NAME}_obj>)
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPENDS} Threads::Threads)
  if(A_VERSION_SCRIPT)
    target_link_options(${A_NAME} PRIVATE "LINKER:--version-script=${A_VERSION_SCRIPT}")
    set_target_properties(${A_NAME} PROPERTIES LINK_DEPENDS "${A_VERSION_SCRIPT}")
  endif()
  target_link_options(${A_NAME} PRIVATE "LINKER:--no-undefined")

  if(test_src)
    add_executable(${A_NAME}_test ${test_src})
    target_link_libraries(${A_NAME}_test PRIVATE ${A_NAME}_obj GTest::gmock GTest::gtest_main
                          ${A_TEST_DEPENDS})
    vortan_fast_build(${A_NAME}_test test_plain)
    _vortan_register_tests(${A_NAME}_test)
  endif()
endfunction()

# vortan_program(NAME Tannock SOURCES main.cpp LINK ...)
function(vortan_program)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LINK" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  set_target_properties(${A_NAME} PROPERTIES AUTOMOC ON
    RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
  target_link_libraries(${A_NAME} PRIVATE Qt6::Widgets ${A_LINK})
endfunction()
