# GoogleTest for the Windows cross build, compiled from the sources Debian's libgtest-dev ships
# (there is no MinGW package of it).
set(ORVEX_GTEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest sources for the cross build")
if(NOT EXISTS ${ORVEX_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${ORVEX_GTEST_SOURCE_DIR} (Debian: libgtest-dev)")
endif()
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ORVEX_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own code, not ours: none of our warning flags.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "-w")
if(NOT TARGET GTest::gtest)  # newer GoogleTest sources make the aliases themselves
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
