# orvisto_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One executable per module suite; every TEST becomes its own ctest case.
function(orvisto_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock pthread)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT 300
               ENVIRONMENT "ORVISTO_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORVISTO_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
