# Each library and test executable takes every source file under its folder, so that a
# new file needs no edit here. Re-run CMake (or build: CONFIGURE_DEPENDS does it) after
# adding one.

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

include(${CMAKE_CURRENT_LIST_DIR}/BuildSpeed.cmake)

# AUTOMOC does not notice a source list that grew through the glob: a new Q_OBJECT header
# would be skipped until the autogen folder is removed. An autogen folder named after the
# list makes a changed list start from a fresh one.
function(olbrix_autogen_follows_sources target)
  get_target_property(list ${target} SOURCES)
  string(MD5 hash "${list}")
  string(SUBSTRING "${hash}" 0 10 hash)
  set_property(TARGET ${target} PROPERTY AUTOGEN_BUILD_DIR
               "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/${hash}")
endfunction()

# olbrix_library(<name> <folder> [DEPS <targets>...])
function(olbrix_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${folder}/*.cpp" "${folder}/*.h" "${folder}/*.qrc")
  list(FILTER sources INCLUDE REGEX ".*\\.(cpp|h|qrc)$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    olbrix_autogen_follows_sources(${name})
    olbrix_unity_batches(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

include(GoogleTest)

# ctest runs each test alone by default (ctest -R <test> picks one). With OLBRIX_TESTS_WHOLE, as CI
# runs them, each program runs whole in four shards, its tests in a shuffled order: every test must
# then pass beside any other in one process, and the suite pays four process starts per program
# instead of one per test. A failing shard prints its shuffle seed (--gtest_random_seed repeats it).
option(OLBRIX_TESTS_WHOLE "Run each test program whole, shuffled, in shards" OFF)
set(OLBRIX_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;OLBRIX_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")

function(olbrix_test_shards name labels)
  set(shards 4)
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${name}.shard${index} COMMAND ${name} --gtest_shuffle)
    set_tests_properties(${name}.shard${index} PROPERTIES
      LABELS "${labels}"
      TIMEOUT 1200
      ENVIRONMENT "${OLBRIX_TEST_ENVIRONMENT};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# olbrix_test_executable(<name> <folder> <labels> MAIN <main-target> [DEPS ...])
# Every test runs with settings and data folders in a temporary directory (see tests/support).
function(olbrix_test_executable name folder labels)
  cmake_parse_arguments(ARG "" "MAIN" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  list(FILTER sources INCLUDE REGEX ".*\\.(cpp|h)$")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_MAIN} ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${folder})
  olbrix_autogen_follows_sources(${name})
  olbrix_unity_batches(${name})
  olbrix_test_optimisation(${name})
  if(OLBRIX_TESTS_WHOLE)
    olbrix_test_shards(${name} "${labels}")
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    TEST_LIST ${name}_TESTS
    PROPERTIES TIMEOUT 600)
  # Discovery flattens list-valued properties (two labels came out as LABELS "audio" plus a stray
  # property "e2e"), so the lists are set by a script ctest runs after the discovered tests exist.
  set(properties "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${properties}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    LABELS [==[${labels}]==]\n"
    "    ENVIRONMENT [==[${OLBRIX_TEST_ENVIRONMENT}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties}")
endfunction()
