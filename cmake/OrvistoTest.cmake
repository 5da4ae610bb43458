# orvisto_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One executable per module suite; every TEST becomes its own ctest case, labelled with the first
# label. Suites labelled "tsan" are the threaded ones: the thread-sanitizer build (ORVISTO_TSAN)
# builds and runs only those.
function(orvisto_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  if(ORVISTO_TSAN AND NOT "tsan" IN_LIST T_LABELS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock pthread)
  # One value each: a list here would be split into property names.
  list(GET T_LABELS 0 label)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${label}" TIMEOUT 300)
endfunction()
