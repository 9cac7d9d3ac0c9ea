# kestrune_add_test(NAME SOURCES src... LIBS lib... [LABELS label...] [ENV VAR=VALUE...])
# One GoogleTest executable per subsystem; CTest sees every test case on its own.
function(kestrune_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  # A listed source that is not there is a broken list, not a suite still being written: stop the
  # configure step instead of building a test executable that silently lacks its cases.
  foreach(src ${T_SOURCES})
    if(NOT IS_ABSOLUTE ${src} AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src})
      message(FATAL_ERROR "${name}: source ${src} is missing")
    endif()
  endforeach()
  add_executable(${name} ${T_SOURCES})
  kestrune_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(NOT T_SOURCES MATCHES "main\\.cpp")
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    KESTRUNE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    KESTRUNE_TOOLS_DIR="${KESTRUNE_TOOLS_DIR}"
    KESTRUNE_BINARY_DIR="${CMAKE_BINARY_DIR}"
    KESTRUNE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(labels ${T_LABELS})
  if(NOT labels)
    set(labels core)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 300 ENVIRONMENT "${T_ENV}")
endfunction()

# kestrune_add_fuzzer(NAME SOURCES src... LIBS lib...): a libFuzzer target in build/PRESET/bin.
# Only the fuzz preset (clang) reaches the folders that call it.
function(kestrune_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()
