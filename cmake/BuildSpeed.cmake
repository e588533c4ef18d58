# What keeps a cold build within CI's time on two cores, and a second build within minutes:
#  - unity builds (OLBRIX_UNITY_BUILD, on by default): each library and test program compiles its files
#    in batches of up to sixteen files of one folder, so the Qt and standard headers are parsed, and
#    their inline code compiled, once per batch instead of once per file (measured: a batch of eight
#    costs a fifth of its files compiled apart, and 32 files of one folder 40 % less in two batches of
#    sixteen than in four of eight; precompiled headers saved next to nothing on top, as
#    gcc's are 160 MB to load per file, and are not used);
#  - ccache, when installed, keeps every object outside the clone (~/.cache/ccache), keyed relative to
#    the clone, so that the next build of a clone at the same place hits it;
#  - mold, when installed, links;
#  - no debug information unless asked (CMakeLists.txt), and the tests' own code unoptimised (a sixth
#    less compile time than -O1): what they measure runs in the libraries, built as asked.
# A batch is one translation unit: names at file scope (an anonymous namespace's helpers and
# constants, a using-declaration) must differ between the files of one folder.

option(OLBRIX_UNITY_BUILD "Compile each target's files in batches of one folder" ON)
if(OLBRIX_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # gcc takes every file of a batch but the first for a header, and warns of each test fixture in an
  # anonymous namespace as if a header declared it.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

find_program(OLBRIX_CCACHE ccache)
if(OLBRIX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # The build folder is left out of the key (the objects' debug information names the folder of the
  # build that made them).
  set(ccache_launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true ${OLBRIX_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${ccache_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ccache_launcher})
endif()

find_program(OLBRIX_MOLD mold)
if(OLBRIX_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# olbrix_unity_batches(<target>): batches of up to sixteen .cpp files, never two folders in one batch, so
# that adding a file moves the batches of its own folder only. Only for a library whose files all
# depend on the same libraries (a file that needs more is left out of the batches).
function(olbrix_unity_batches target)
  if(NOT OLBRIX_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(folder "")
  set(count 0)
  set(batch 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    # Xlib's macros (Status, Bool, None) break whatever a batch takes after it: such a file
    # compiles alone.
    if(source MATCHES "X11[^/]*\\.cpp$")
      set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    get_filename_component(dir "${source}" DIRECTORY)
    if(NOT dir STREQUAL folder OR count EQUAL 16)
      set(folder "${dir}")
      set(count 0)
      math(EXPR batch "${batch} + 1")
    endif()
    set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "${target}_${batch}")
    math(EXPR count "${count} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# olbrix_test_optimisation(<target>): a test program's own code unoptimised in an optimised or a
# sanitizer build (the sanitizers check it just the same), and without the fuzzer's coverage hooks,
# which only the fuzz targets' libraries need.
function(olbrix_test_optimisation target)
  if(OLBRIX_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  else()
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O0>)
  endif()
  if(OLBRIX_BUILD_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()
