# Helpers shared by the source, test and benchmark folders.

set(TAVELIN_PCH <windows.h> <ole2.h> <commctrl.h> <string> <vector> <memory>
                <functional> <algorithm> <map>)

# One precompiled header serves every library and benchmark, and one more
# (with GoogleTest) every test suite: a header per target cost gigabytes.
function(tavelin_pch_targets)
  file(WRITE ${CMAKE_BINARY_DIR}/pch_anchor.cpp "// anchor of the shared precompiled header\n")
  add_library(tavelin_pch STATIC ${CMAKE_BINARY_DIR}/pch_anchor.cpp)
  target_precompile_headers(tavelin_pch PRIVATE ${TAVELIN_PCH})
endfunction()

# tavelin_library(name folder [EXCLUDE files...] DEPS libs...)
# Builds every .cpp of the folder into tavelin_<name>; a folder without
# sources yet becomes an interface library so that dependents still link.
function(tavelin_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/${ex})
  endforeach()
  if(sources)
    add_library(tavelin_${name} STATIC ${sources})
    target_include_directories(tavelin_${name} PUBLIC ${CMAKE_SOURCE_DIR}/${folder})
    target_link_libraries(tavelin_${name} PUBLIC ${ARG_DEPS})
    target_precompile_headers(tavelin_${name} REUSE_FROM tavelin_pch)
  else()
    add_library(tavelin_${name} INTERFACE)
    target_include_directories(tavelin_${name} INTERFACE ${CMAKE_SOURCE_DIR}/${folder})
    target_link_libraries(tavelin_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tavelin_test_suite(folder DEPS libs...)
# One GoogleTest executable per test folder, run by CTest through Wine.
function(tavelin_test_suite folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  string(REPLACE "/" "_" name ${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(tests_${name} ${sources} ${CMAKE_SOURCE_DIR}/resources/tests.rc)
  target_link_libraries(tests_${name} PRIVATE ${ARG_DEPS} tavelin_testsupport)
  target_precompile_headers(tests_${name} REUSE_FROM tavelin_testsupport)
  add_test(NAME ${name} COMMAND tests_${name})
  # The window suites run several times slower on a loaded machine.
  set_tests_properties(${name} PROPERTIES TIMEOUT 1500
    ENVIRONMENT "TAVELIN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# tavelin_suite_part(suite part gtest-suite...)
# The GoogleTest suites named (patterns with '*', as in a filter) of the test
# program of suite run as a CTest suite <suite>_<part> of their own, with the
# same limit; suite itself runs without them. A long suite so splits into
# parts that each stay within half the limit on a loaded machine, while
# GTEST_FILTER still picks tests within any of them.
function(tavelin_suite_part suite part)
  string(REPLACE ";" ":" names "${ARGN}")
  set_property(GLOBAL APPEND PROPERTY TAVELIN_PARTS_${suite} ${names})
  get_property(all GLOBAL PROPERTY TAVELIN_PARTS_${suite})
  string(REPLACE ";" ":" all "${all}")
  get_test_property(${suite} ENVIRONMENT env)
  list(FILTER env EXCLUDE REGEX "^TAVELIN_SUITE_PART=")
  get_test_property(${suite} TIMEOUT timeout)
  add_test(NAME ${suite}_${part} COMMAND tests_${suite})
  set_tests_properties(${suite}_${part} PROPERTIES TIMEOUT ${timeout}
    ENVIRONMENT "${env};TAVELIN_SUITE_PART=${names}")
  set_tests_properties(${suite} PROPERTIES ENVIRONMENT "${env};TAVELIN_SUITE_PART=-${all}")
endfunction()

# tavelin_delay_import_libs(var dll...)
# Import libraries that load each DLL when one of its functions is first
# called, made from cmake/delayload/<dll>.def (the functions the program
# calls; anything else still links from the plain import library named after
# it). Every DLL loaded at start costs the start its mapping and set-up, and
# these are needed only for a directory query or a file dialog. x86_64 only:
# the 32-bit build keeps its plain imports.
function(tavelin_delay_import_libs var)
  set(libs)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    find_program(TAVELIN_DLLTOOL ${TAVELIN_TRIPLET}-dlltool REQUIRED)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/delayload)
    foreach(dll ${ARGN})
      set(def ${CMAKE_SOURCE_DIR}/cmake/delayload/${dll}.def)
      set(lib ${CMAKE_BINARY_DIR}/delayload/lib${dll}_delay.a)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
      execute_process(COMMAND ${TAVELIN_DLLTOOL} --input-def ${def} --dllname ${dll}.dll --output-delaylib ${lib}
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "dlltool could not make ${lib}")
      endif()
      list(APPEND libs ${lib})
    endforeach()
  endif()
  set(${var} ${libs} PARENT_SCOPE)
endfunction()
