# Texts exchanged with CTP and hosts are GBK: narrow string literals of the library and of
# the code that checks it are compiled to GBK bytes; u8"" literals stay UTF-8.
function(orvex_gbk_literals target)
  target_compile_options(${target} PRIVATE -fexec-charset=GBK)
endfunction()

# orvex_add_test(name SOURCES a.cpp b.cpp LIBS x y [GBK])
function(orvex_add_test name)
  cmake_parse_arguments(T "GBK" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(T_GBK)
    orvex_gbk_literals(${name})
  endif()
  if(ORVEX_WINE_TESTS)
    # Under Wine each process start costs a good part of a second: the whole program is one test.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED wine_prefix)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
