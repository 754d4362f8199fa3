# The desktop suite opens real windows: each test process starts its own Xvfb display (see
# tests/desktop/private_display.cpp) and draws with Mesa's software OpenGL. Its tests run with
# OpenAL's silent output and without leak checks, as libdbus and Mesa leak about 1 KB that
# suppressions do not catch. The discovered test names are only known when ctest runs, so the
# environment is set from a ctest include file read after the suite's own.
if(TARGET test_desktop)
  set(bl_desktop_env "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
  set(bl_desktop_include ${CMAKE_CURRENT_BINARY_DIR}/desktop_tests_environment.cmake)
  file(WRITE ${bl_desktop_include}
    "if(DEFINED test_desktop_TESTS)\n"
    "  set_tests_properties(\${test_desktop_TESTS} PROPERTIES ENVIRONMENT \"${bl_desktop_env}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${bl_desktop_include})
endif()
