# The whole-road tests answer to their label (README: ctest -L e2e), beside their layer's: one
# known test of each whole-road executable is listed under "e2e" and under its layer. (A program run
# whole carries its labels itself.)
if(OLBRIX_TESTS_WHOLE)
  return()
endif()
foreach(pair IN ITEMS "audio:MixSignalPath" "app:MixRoad" "ui:ListRoad")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 layer)
  list(GET pair 1 suite)
  foreach(label IN ITEMS e2e ${layer})
    add_test(NAME TestLabels.${suite}Carries_${label}
             COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${CMAKE_BINARY_DIR} -N -L "^${label}$" -R "^${suite}[.]")
    set_tests_properties(TestLabels.${suite}Carries_${label} PROPERTIES
      PASS_REGULAR_EXPRESSION "Test +#[0-9]+: ${suite}[.]"
      LABELS "layers")
  endforeach()
endforeach()
