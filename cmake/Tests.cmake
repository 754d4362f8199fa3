# Tests: one GoogleTest executable per folder under tests/, scenario scripts run by the game.
enable_testing()
include(GoogleTest)
file(GLOB BL_SUPPORT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
add_library(busline_testsupport STATIC ${BL_SUPPORT_SOURCES})
target_include_directories(busline_testsupport PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(busline_testsupport PUBLIC busline_app GTest::gmock)
target_compile_definitions(busline_testsupport PUBLIC BUSLINE_TEST_DIR="${PROJECT_SOURCE_DIR}/tests"
  BUSLINE_BINARY="$<TARGET_FILE:busline>")

# The autopilot's table of whole level runs: some 200 runs of the game, 0.3 s each.
set(BL_SLOW_SUITES autopilot)
file(GLOB BL_TEST_DIRS LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/*)
foreach(test_dir IN LISTS BL_TEST_DIRS)
  get_filename_component(suite ${test_dir} NAME)
  if(NOT IS_DIRECTORY ${test_dir} OR suite STREQUAL "support" OR suite STREQUAL "scenarios")
    continue()
  endif()
  if(suite STREQUAL "desktop" AND NOT BUSLINE_DESKTOP)
    continue()
  endif()
  file(GLOB_RECURSE suite_sources CONFIGURE_DEPENDS ${test_dir}/*.cpp)
  if(NOT suite_sources)
    continue()
  endif()
  add_executable(test_${suite} ${suite_sources})
  target_link_libraries(test_${suite} PRIVATE busline_testsupport GTest::gmock_main)
  add_dependencies(test_${suite} busline)
  # Slow suites are labelled "slow" instead: every preset runs them, a quick run leaves them
  # out with -LE slow.
  set(suite_labels ${suite})
  if(suite IN_LIST BL_SLOW_SUITES)
    set(suite_labels slow)
  endif()
  gtest_discover_tests(test_${suite} TEST_PREFIX "${suite}." DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${suite_labels}")
endforeach()
include(${PROJECT_SOURCE_DIR}/cmake/DesktopTests.cmake)

# The layering holds: a game file that includes an engine header must not compile. The probe is
# built only by this test, which passes on the compiler's complaint about the missing header.
add_library(busline_layer_probe OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/layer_probe.cpp)
target_link_libraries(busline_layer_probe PRIVATE busline_game busline_platform)
add_test(NAME layers/game_cannot_include_engine
  COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target busline_layer_probe)
set_tests_properties(layers/game_cannot_include_engine PROPERTIES LABELS layers
  PASS_REGULAR_EXPRESSION "engine/scene_runtime.h: No such file or directory")

file(GLOB_RECURSE BL_SCENARIOS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/scenarios/*.scn)
foreach(script IN LISTS BL_SCENARIOS)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests/scenarios ${script})
  add_test(NAME scenario/${rel} COMMAND busline script ${script})
  set_tests_properties(scenario/${rel} PROPERTIES LABELS scenario TIMEOUT 300)
  # A script named *.fail.scn proves the runner can fail: it must report a failed expectation.
  if(rel MATCHES "\\.fail\\.scn$")
    set_tests_properties(scenario/${rel} PROPERTIES WILL_FAIL TRUE)
  endif()
endforeach()

if(BUSLINE_BENCH)
  file(GLOB BL_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  if(BL_BENCH_SOURCES)
    add_executable(busline_bench ${BL_BENCH_SOURCES})
    target_link_libraries(busline_bench PRIVATE busline_testsupport benchmark::benchmark)
  endif()
endif()
