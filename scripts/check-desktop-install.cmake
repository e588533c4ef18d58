# cmake -DBUILD=<build dir> -DPREFIX=<empty prefix> -P scripts/check-desktop-install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(entry "${PREFIX}/share/applications/olbrix.desktop")
set(metainfo "${PREFIX}/share/metainfo/org.olbrix.olbrix.metainfo.xml")
foreach(file "${PREFIX}/bin/olbrix" "${entry}" "${metainfo}"
        "${PREFIX}/share/icons/hicolor/scalable/apps/olbrix.svg")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

file(READ "${entry}" text)
foreach(line "Name=OLBRIX" "GenericName=Audio Router" "Categories=AudioVideo;Audio;Mixer;"
        "Icon=olbrix" "Exec=olbrix" "StartupWMClass=OLBRIX")
  string(FIND "${text}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "olbrix.desktop lacks the line ${line}")
  endif()
endforeach()

foreach(check "desktop-file-validate;${entry}" "appstreamcli;validate;--no-net;${metainfo}")
  execute_process(COMMAND ${check} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${check} failed (${status}):\n${out}${err}")
  endif()
endforeach()
