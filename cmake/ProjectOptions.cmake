# One place for the warnings, hardening and sanitizer flags that every target of the project gets.
# The hardening is what Debian builds its packages with: position-independent executables, a
# stack protector, checked string and memory calls (they need the optimiser, so only in the
# optimised builds) and a global offset table made read-only once every symbol is bound at start.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

function(rv_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  target_compile_options(${target} PRIVATE -fstack-protector-strong
                         $<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
  target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
  # g++ 12 warns falsely with -Wrestrict, at -O2 and above, wherever a string literal is joined
  # to a temporary std::string ("-" + name): its inliner sees an impossible memcpy overlap inside
  # the standard library. Later g++ releases no longer do; only g++ 12 is told to keep quiet.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(RV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(RV_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A library of one layer: its sources, the project include root, and its lower layers.
function(rv_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  rv_target_options(${name})
endfunction()
