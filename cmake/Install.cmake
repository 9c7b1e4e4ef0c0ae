# What `cmake --install` puts where: the two programs, their manual pages, the sample defaults
# file and the documents.
include(GNUInstallDirs)

install(TARGETS rv2150qz rv2150qz-trainer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/INI2150Q.DAT ${PROJECT_SOURCE_DIR}/data/trainer-targets.ini
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
# The package's changelog, in Debian's format, goes in compressed under the name Debian's tools
# look for; the project's own list of changes goes beside it as it is.
set(RV_PACKAGE_MAINTAINER "rv2150qz maintainers <rv2150qz@example.org>" CACHE STRING
    "The package's maintainer, as \"Name <address>\"")
set(RV_RELEASE_DATE "Tue, 22 Dec 2026 10:00:00 +0000" CACHE STRING
    "The date of this release, for the package's changelog (RFC 2822)")
configure_file(${PROJECT_SOURCE_DIR}/docs/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND sh -c "gzip -9n < '${CMAKE_CURRENT_BINARY_DIR}/changelog' > '${changelog}'"
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${changelog}
              ${PROJECT_SOURCE_DIR}/docs/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README shows the screens from docs/screens; they go beside it so its pictures show.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screens DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.svg")

# The manual pages are written in scdoc and built with the programs. Without scdoc the build goes
# on without them, so that a missing documentation tool never breaks a build.
find_program(RV_SCDOC scdoc)
if(RV_SCDOC)
  set(pages "")
  foreach(program rv2150qz rv2150qz-trainer)
    set(page_source ${PROJECT_SOURCE_DIR}/docs/${program}.1.scd)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND sh -c "'${RV_SCDOC}' < '${page_source}' | gzip -9n > '${page}'"
      DEPENDS ${page_source}
      COMMENT "Building the manual page ${program}(1)"
      VERBATIM)
    list(APPEND pages ${page})
  endforeach()
  add_custom_target(manpages ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "scdoc was not found: the manual pages are not built or installed")
endif()
