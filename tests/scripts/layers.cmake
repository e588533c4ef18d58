# The include rules between layers and between src/ui folders (docs/ARCHITECTURE.md, Layers): the
# source tree keeps them, and the checker itself fails on each kind of forbidden include.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(qtcore_include "")
get_target_property(qt_core_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
foreach(dir IN LISTS qt_core_includes)
  if(dir MATCHES "/QtCore$")
    set(qtcore_include "${dir}")
  endif()
endforeach()
add_test(NAME LayerRules.TheSourceTreeKeepsThem
         COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check-layers.py
                 ${PROJECT_SOURCE_DIR}/src --qtcore ${qtcore_include})
add_test(NAME LayerRules.EachForbiddenIncludeFails
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/check_layers_test.py
                 ${PROJECT_SOURCE_DIR}/scripts/check-layers.py ${qtcore_include})
set_tests_properties(LayerRules.TheSourceTreeKeepsThem LayerRules.EachForbiddenIncludeFails
                     PROPERTIES LABELS "layers")
