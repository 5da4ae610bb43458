# orvisto_test(NAME name SOURCES ... LIBS ... [LABELS ...] [GUI])
# One executable per module suite; every TEST becomes its own ctest case, labelled with the first
# label. Suites labelled "tsan" are the threaded ones: the thread-sanitizer build (ORVISTO_TSAN)
# builds and runs only those. GUI suites run in an offscreen QApplication (tests/support/qt); Qt is
# not instrumented, so a GUI suite never carries the "tsan" label.
function(orvisto_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  if(ORVISTO_TSAN AND NOT "tsan" IN_LIST T_LABELS)
    return()
  endif()
  if(T_GUI AND "tsan" IN_LIST T_LABELS)
    message(FATAL_ERROR "${T_NAME}: a GUI suite cannot run under the thread sanitizer")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} OrvistoGuiTestMain GTest::gtest GTest::gmock pthread)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock pthread)
  endif()
  # One value each: a list here would be split into property names.
  list(GET T_LABELS 0 label)
  set(env "")
  if(T_GUI)
    set(env ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${label}" TIMEOUT 300 ${env})
endfunction()
