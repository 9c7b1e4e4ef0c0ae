# The LAN instrument protocols: liblxi (the VXI-11 client, and the LAN discovery), libtirpc (the
# RPC runtime liblxi is built on, and the trainer's VXI-11 server) and rpcgen (which writes the
# trainer's VXI-11 server stubs). All three are needed; a missing one stops the configuration with
# the Debian package that brings it.
#   rv::lxi      liblxi, with libtirpc, which its shared library needs but does not name itself
#   rv::tirpc    libtirpc
#   rv_rpcgen(<x file> <out var>)  the XDR routines and header rpcgen writes from an RPC interface
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)

pkg_check_modules(TIRPC IMPORTED_TARGET libtirpc)
if(NOT TIRPC_FOUND)
  message(FATAL_ERROR "libtirpc is missing: install the Debian package libtirpc-dev "
                      "(or run scripts/install-deps.sh)")
endif()
pkg_check_modules(LXI IMPORTED_TARGET liblxi)
if(NOT LXI_FOUND)
  message(FATAL_ERROR "liblxi is missing: install the Debian package liblxi-dev "
                      "(or run scripts/install-deps.sh)")
endif()
find_program(RV_RPCGEN rpcgen)
if(NOT RV_RPCGEN)
  message(FATAL_ERROR "rpcgen is missing: install the Debian package rpcsvc-proto "
                      "(or run scripts/install-deps.sh)")
endif()

if(NOT TARGET rv::tirpc)
  add_library(rv::tirpc ALIAS PkgConfig::TIRPC)
  add_library(rv_lxi INTERFACE)
  target_link_libraries(rv_lxi INTERFACE PkgConfig::LXI PkgConfig::TIRPC)
  add_library(rv::lxi ALIAS rv_lxi)
endif()

# Writes `<name>.h` and `<name>_xdr.c` from `x_file` into the current binary folder and puts the
# C file's path in `out`. The server and client stubs are not generated: the program dispatches
# the calls itself.
function(rv_rpcgen x_file out)
  get_filename_component(name ${x_file} NAME_WE)
  get_filename_component(source ${x_file} ABSOLUTE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/rpc)
  file(MAKE_DIRECTORY ${dir})
  # rpcgen writes the input's name into its output as given, so it runs on a copy named plainly.
  add_custom_command(
    OUTPUT ${dir}/${name}.h ${dir}/${name}_xdr.c
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${dir}/${name}.x
    COMMAND ${RV_RPCGEN} -h -o ${name}.h ${name}.x
    COMMAND ${RV_RPCGEN} -c -o ${name}_xdr.c ${name}.x
    WORKING_DIRECTORY ${dir}
    DEPENDS ${source}
    COMMENT "Writing the RPC routines of ${name}.x with rpcgen")
  set(${out} ${dir}/${name}_xdr.c PARENT_SCOPE)
endfunction()
