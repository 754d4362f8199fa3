# The layers are enforced by include paths. Every folder of src/ is reachable only through its
# own include root: a directory in the build tree that holds one link, named like the folder,
# to it. A target is given the roots of the folders it may use and no others, so
# `#include "engine/app.h"` in a game file fails to compile instead of quietly coupling the
# game to the engine.
set(BL_ROOTS_DIR ${PROJECT_BINARY_DIR}/include_roots)

# bl_folder_roots(<var> <folder>...): the include roots of those folders of src/.
function(bl_folder_roots out)
  set(roots)
  foreach(folder IN LISTS ARGN)
    set(root ${BL_ROOTS_DIR}/${folder})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(MAKE_DIRECTORY ${root})
      file(CREATE_LINK ${BL_SRC}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    list(APPEND roots ${root})
  endforeach()
  set(${out} ${roots} PARENT_SCOPE)
endfunction()

# bl_layer(<target> FOLDERS <folder>... USES <layer target>... [LIBS <library>...]): an object
# library of the sources under those folders. Its own folders are its interface to the layers
# above; the layers it USES and its LIBS are private to it.
function(bl_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;USES;LIBS")
  set(sources)
  foreach(folder IN LISTS arg_FOLDERS)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${BL_SRC}/${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  add_library(${name} OBJECT ${sources})
  bl_folder_roots(roots ${arg_FOLDERS})
  target_include_directories(${name} PUBLIC ${roots})
  target_link_libraries(${name} PRIVATE ${arg_USES} ${arg_LIBS})
endfunction()
