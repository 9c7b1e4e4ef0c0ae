# Fails when a file of one layer includes a project header of a layer it may not use, or writes
# out an adjustment-memory address that only the memory map may name.
#   cmake -DSOURCE_DIR=<src> -DRULES=<src/Layers.cmake> [-DSTAMP=<file>] -P CheckLayerIncludes.cmake
# Every `#include "layer/..."` of every .h and .cpp below SOURCE_DIR/<layer> is checked against
# the layer's RV_USES_<layer>; includes of anything that is not a layer are left alone. A layer may
# be a folder inside another (platform/serial): an include belongs to the layer of its folder.
# Files of the layers in RV_OS_FREE_LAYERS may not include a system header matching RV_OS_HEADERS.
#
# An address literal is, in code (comments, and for the numbers also string and character
# literals, are passed over), outside the files of RV_ADDRESS_OWNERS:
# - a string literal of exactly four hexadecimal digits ("001A", "0014"): the form in which every
#   address goes on the line; the five-digit synthesizer codes and two-digit byte texts are not;
# - in the layers of RV_ADDRESS_LAYERS, a hexadecimal number from 0x0 to 0x3F written with one or
#   two digits (0xA, 0x1A): the form of a block offset or an address of the 64-byte memory. Other
#   layers use such numbers for character codes and colours, and the files of RV_MEMORY_CONTENTS
#   hold the memory's bytes rather than places in it, so they are not counted there.
# Every breach is named with its file, line and text.
cmake_minimum_required(VERSION 3.25)
include(${RULES})
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)

# The lines of `file` as a list, one element a line (";" "[" "]" and "\" in them replaced, so
# that the list keeps one element per line).
function(read_lines file out)
  file(READ ${file} text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\\" "`" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The string literals of `line` before its comment, in `strings`, and the line with its string
# and character literals and its comment taken out, in `code`.
function(split_line line strings code)
  string(REGEX MATCHALL "\"([^\"`]|`.)*\"|'([^'`]|`.)*'|//.*" tokens "${line}")
  set(found "")
  set(rest "${line}")
  foreach(token IN LISTS tokens)
    if(token MATCHES "^//")
      string(FIND "${rest}" "${token}" at)
      string(SUBSTRING "${rest}" 0 ${at} rest)
      break()
    endif()
    if(token MATCHES "^\"")
      list(APPEND found "${token}")
    endif()
    string(REPLACE "${token}" " " rest "${rest}")
  endforeach()
  set(${strings} "${found}" PARENT_SCOPE)
  set(${code} "${rest}" PARENT_SCOPE)
endfunction()

set(refused "")
foreach(layer IN LISTS RV_LAYERS)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH where ${SOURCE_DIR} ${file})
    set(checksAddresses ON)
    if(where IN_LIST RV_ADDRESS_OWNERS)
      set(checksAddresses OFF)
    endif()
    set(checksNumbers OFF)
    if(checksAddresses AND layer IN_LIST RV_ADDRESS_LAYERS AND NOT where IN_LIST RV_MEMORY_CONTENTS)
      set(checksNumbers ON)
    endif()
    read_lines(${file} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"(([A-Za-z_]+)(/[A-Za-z_]+)*)/[^/\"]+\"")
        # The layer of an include is its folder when that is a layer (platform/serial), else its
        # first folder (ui of ui/Panel.h).
        set(used ${CMAKE_MATCH_1})
        if(NOT used IN_LIST RV_LAYERS)
          set(used ${CMAKE_MATCH_2})
        endif()
        if(NOT used STREQUAL layer AND used IN_LIST RV_LAYERS AND NOT used IN_LIST RV_USES_${layer})
          string(APPEND refused "\n  ${where}:${number}: ${layer}/ may not include ${used}/ (${line})")
        endif()
        continue()
      endif()
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(${RV_OS_HEADERS})")
        if(layer IN_LIST RV_OS_FREE_LAYERS)
          string(APPEND refused
                 "\n  ${where}:${number}: ${layer}/ may not include a system interface (${line})")
        endif()
        continue()
      endif()
      if(NOT checksAddresses OR NOT line MATCHES "[\"0]")
        continue()
      endif()
      split_line("${line}" strings code)
      foreach(literal IN LISTS strings)
        if(literal MATCHES "^\"[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]\"$")
          string(APPEND refused "\n  ${where}:${number}: address literal outside the memory map (${literal})")
        endif()
      endforeach()
      if(checksNumbers)
        string(REGEX MATCHALL "(^|[^0-9A-Za-z_.])0[xX]0*[0-3]?[0-9A-Fa-f]([^0-9A-Za-z_.]|$)" numbers "${code}")
        foreach(literal IN LISTS numbers)
          string(REGEX MATCH "0[xX][0-9A-Fa-f]+" literal "${literal}")
          string(APPEND refused "\n  ${where}:${number}: address literal outside the memory map (${literal})")
        endforeach()
      endif()
    endforeach()
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "Breaches of the layer rules of ${RULES}:${refused}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
