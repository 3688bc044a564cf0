# The layers as the build enforces them: a file may include only its own layer and the layers
# below it. platform < stream < core (station and the facets) < shell.
#
#   cmake -DTW_SRC=<src folder> -DTW_STAMP=<file written when every rule holds> -P LayerCheck.cmake
#
# A violation names the file, its line and the rule, and fails the build.

set(core_dirs station settings report broadcast playlist chat service audience banlist
              publication remote convert files stats loudness live)
list(JOIN core_dirs "|" core)

# Each rule: the folders it covers, and what their includes must not name.
set(rule_platform_dirs platform)
set(rule_platform_forbid "^(stream|${core}|shell)/")
set(rule_platform_why "the platform layer includes nothing above it")
set(rule_stream_dirs stream)
set(rule_stream_forbid "^(${core}|shell)/")
set(rule_stream_why "the stream layer includes neither the station nor its facets")
set(rule_core_dirs ${core_dirs})
set(rule_core_forbid "^(shell/|QtWidgets|QtGui/)")
set(rule_core_why "the core includes no widget")

set(failures "")
foreach(rule platform stream core)
  foreach(dir IN LISTS rule_${rule}_dirs)
    file(GLOB_RECURSE files ${TW_SRC}/${dir}/*.h ${TW_SRC}/${dir}/*.cpp)
    foreach(f IN LISTS files)
      file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" target
                             "${line}")
        if(target MATCHES "${rule_${rule}_forbid}")
          file(RELATIVE_PATH shown ${TW_SRC} ${f})
          string(APPEND failures "  src/${shown}: #include ${target}: ${rule_${rule}_why}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Layer check failed:\n${failures}")
endif()
file(WRITE ${TW_STAMP} "ok\n")
