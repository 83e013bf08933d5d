# One static library per layout folder; sources are picked up by glob so that
# parallel work on a folder needs no edits of shared build files.
function(kelpo_module name)
  cmake_parse_arguments(KM "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${KM_DEPS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# Every *_test.cpp of a tests/ folder becomes one small test executable.
# MAIN names the library of the default main (a QApplication unless given).
function(kelpo_tests folder)
  cmake_parse_arguments(KT "" "MAIN" "DEPS" ${ARGN})
  if(NOT KT_MAIN)
    set(KT_MAIN kelpo_testmain)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    set(exe test_${folder}_${base})
    add_executable(${exe} ${t})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${KT_DEPS} kelpo_testsupport ${KT_MAIN} GTest::gtest)
    target_compile_options(${exe} PRIVATE -Wall -Wextra)
    add_test(NAME ${folder}.${base} COMMAND ${exe})
    set_tests_properties(${folder}.${base} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELPO_HOME=${KELPO_PROGRAM_DIR};KELPO_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache"
      TIMEOUT 600)
  endforeach()
endfunction()
