# Targets are assembled from the folders, so adding a source file needs no edit here.
set(BL_SRC ${PROJECT_SOURCE_DIR}/src)

set(BL_CORE_DIRS platform engine physics packages progress driving frontend ads crosspromo world scenes)
set(BL_CORE_SOURCES)
foreach(dir IN LISTS BL_CORE_DIRS)
  file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${BL_SRC}/${dir}/*.cpp)
  list(APPEND BL_CORE_SOURCES ${dir_sources})
endforeach()

add_library(busline_core STATIC ${BL_CORE_SOURCES})
target_include_directories(busline_core PUBLIC ${BL_SRC})
target_include_directories(busline_core SYSTEM PUBLIC ${GLM_INCLUDE_DIR})
target_compile_definitions(busline_core PUBLIC GLM_FORCE_CTOR_INIT GLM_ENABLE_EXPERIMENTAL
  BUSLINE_VERSION="${PROJECT_VERSION}" BUSLINE_ASSET_DIR="${PROJECT_SOURCE_DIR}/assets")
target_link_libraries(busline_core PUBLIC Threads::Threads SQLite::SQLite3 CURL::libcurl
  nlohmann_json::nlohmann_json PNG::PNG PkgConfig::TURBOJPEG PkgConfig::BULLET)

file(GLOB_RECURSE BL_RENDER_SOURCES CONFIGURE_DEPENDS ${BL_SRC}/render/*.cpp)
add_library(busline_render STATIC ${BL_RENDER_SOURCES})
target_include_directories(busline_render SYSTEM PRIVATE ${IMGUI_BACKENDS_DIR})
target_compile_definitions(busline_render PRIVATE GL_GLEXT_PROTOTYPES)
target_link_libraries(busline_render PUBLIC busline_core SDL2::SDL2 OpenGL::GL OpenAL::OpenAL PkgConfig::IMGUI)

file(GLOB_RECURSE BL_APP_SOURCES CONFIGURE_DEPENDS ${BL_SRC}/app/*.cpp)
list(REMOVE_ITEM BL_APP_SOURCES ${BL_SRC}/app/main.cpp)
add_library(busline_app STATIC ${BL_APP_SOURCES})
target_link_libraries(busline_app PUBLIC busline_core busline_render PkgConfig::HTTPLIB)

add_executable(busline ${BL_SRC}/app/main.cpp)
target_link_libraries(busline PRIVATE busline_app)

# Tests: one GoogleTest executable per folder under tests/, scenario scripts run by the game.
enable_testing()
include(GoogleTest)
file(GLOB BL_SUPPORT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
add_library(busline_testsupport STATIC ${BL_SUPPORT_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/empty.cpp)
target_include_directories(busline_testsupport PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(busline_testsupport PUBLIC busline_app GTest::gmock)
target_compile_definitions(busline_testsupport PUBLIC BUSLINE_TEST_DIR="${PROJECT_SOURCE_DIR}/tests"
  BUSLINE_BINARY="$<TARGET_FILE:busline>")

file(GLOB BL_TEST_DIRS LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/*)
foreach(test_dir IN LISTS BL_TEST_DIRS)
  get_filename_component(suite ${test_dir} NAME)
  if(NOT IS_DIRECTORY ${test_dir} OR suite STREQUAL "support" OR suite STREQUAL "scenarios")
    continue()
  endif()
  file(GLOB_RECURSE suite_sources CONFIGURE_DEPENDS ${test_dir}/*.cpp)
  if(NOT suite_sources)
    continue()
  endif()
  add_executable(test_${suite} ${suite_sources})
  target_link_libraries(test_${suite} PRIVATE busline_testsupport GTest::gmock_main)
  add_dependencies(test_${suite} busline)
  gtest_discover_tests(test_${suite} TEST_PREFIX "${suite}." DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${suite}")
endforeach()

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

if(BUSLINE_FUZZ)
  file(GLOB BL_FUZZ_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(fuzz_src IN LISTS BL_FUZZ_SOURCES)
    get_filename_component(fuzz_name ${fuzz_src} NAME_WE)
    add_executable(fuzz_${fuzz_name} ${fuzz_src})
    target_compile_options(fuzz_${fuzz_name} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(fuzz_${fuzz_name} PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(fuzz_${fuzz_name} PRIVATE busline_core)
  endforeach()
endif()
