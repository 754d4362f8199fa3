# Targets are assembled from the folders, so adding a source file needs no edit here.
set(BL_SRC ${PROJECT_SOURCE_DIR}/src)
# The game's reverse-DNS id: its package id, its AppStream id and the name of its desktop entry.
set(BUSLINE_APP_ID "com.Marrowind.Vantorial")
# The same id lower-cased names the desktop entry and the AppStream component, whose rules ask for it.
string(TOLOWER "${BUSLINE_APP_ID}" BUSLINE_DESKTOP_ID)

include(${PROJECT_SOURCE_DIR}/cmake/Layers.cmake)

# platform: the interfaces every layer is written against (header-only).
add_library(busline_platform INTERFACE)
bl_folder_roots(platform_roots platform)
target_include_directories(busline_platform INTERFACE ${platform_roots})
target_include_directories(busline_platform SYSTEM INTERFACE ${GLM_INCLUDE_DIR})
target_compile_definitions(busline_platform INTERFACE GLM_FORCE_CTOR_INIT GLM_ENABLE_EXPERIMENTAL
  BUSLINE_VERSION="${PROJECT_VERSION}" BUSLINE_APP_ID="${BUSLINE_APP_ID}"
  BUSLINE_DESKTOP_ID="${BUSLINE_DESKTOP_ID}")
target_link_libraries(busline_platform INTERFACE Threads::Threads nlohmann_json::nlohmann_json)

# The engine side: what stands in for the engine and its packages, below the game.
bl_layer(busline_engine FOLDERS engine USES busline_platform
  LIBS SQLite::SQLite3 CURL::libcurl PNG::PNG PkgConfig::TURBOJPEG)
# A failed invariant check aborts everywhere but in the players' Release build.
target_compile_definitions(busline_engine PRIVATE $<$<NOT:$<CONFIG:Release>>:BUSLINE_CHECKS_ABORT=1>)
bl_layer(busline_physics FOLDERS physics USES busline_platform busline_engine LIBS PkgConfig::BULLET)
bl_layer(busline_packages FOLDERS packages USES busline_platform busline_engine)

# The game: written against platform/ alone.
set(BL_GAME_DIRS progress driving frontend ads crosspromo world scenes)
bl_layer(busline_game FOLDERS ${BL_GAME_DIRS} USES busline_platform)

set(bl_layers busline_engine busline_physics busline_packages busline_game)
if(BUSLINE_DESKTOP)
  bl_layer(busline_render FOLDERS render USES busline_platform
    LIBS SDL2::SDL2 OpenGL::GL PkgConfig::IMGUI assimp::assimp)
  target_include_directories(busline_render SYSTEM PUBLIC ${IMGUI_BACKENDS_DIR})
  target_compile_definitions(busline_render PUBLIC GL_GLEXT_PROTOTYPES)
  list(APPEND bl_layers busline_render)
endif()

# app: the top, which wires the layers together; it holds every layer's objects, so the game,
# the tests and the benchmarks link this one library.
file(GLOB_RECURSE BL_APP_SOURCES CONFIGURE_DEPENDS ${BL_SRC}/app/*.cpp)
list(REMOVE_ITEM BL_APP_SOURCES ${BL_SRC}/app/main.cpp)
if(NOT BUSLINE_DESKTOP)
  list(FILTER BL_APP_SOURCES EXCLUDE REGEX "/app/desktop/")
endif()
add_library(busline_app STATIC ${BL_APP_SOURCES})
bl_folder_roots(app_roots app engine physics packages render ${BL_GAME_DIRS})
target_include_directories(busline_app PUBLIC ${app_roots})
target_link_libraries(busline_app PUBLIC ${bl_layers} busline_platform PkgConfig::HTTPLIB PkgConfig::BULLET
  SQLite::SQLite3 CURL::libcurl PNG::PNG PkgConfig::TURBOJPEG)
if(BUSLINE_DESKTOP)
  target_compile_definitions(busline_app PUBLIC BUSLINE_DESKTOP=1)
  target_link_libraries(busline_app PUBLIC SDL2::SDL2 OpenGL::GL OpenAL::OpenAL PkgConfig::IMGUI)
endif()

add_executable(busline ${BL_SRC}/app/main.cpp)
target_link_libraries(busline PRIVATE busline_app)

if(BUSLINE_TESTS)
  include(${PROJECT_SOURCE_DIR}/cmake/Tests.cmake)
endif()

if(BUSLINE_FUZZ)
  file(GLOB BL_FUZZ_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(fuzz_src IN LISTS BL_FUZZ_SOURCES)
    get_filename_component(fuzz_name ${fuzz_src} NAME_WE)
    add_executable(fuzz_${fuzz_name} ${fuzz_src})
    target_compile_options(fuzz_${fuzz_name} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(fuzz_${fuzz_name} PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(fuzz_${fuzz_name} PRIVATE busline_app)
  endforeach()
endif()

include(${PROJECT_SOURCE_DIR}/cmake/Reliability.cmake)
