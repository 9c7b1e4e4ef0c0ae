# What `cmake --install` puts where: the two programs, the manual page (one page for both), the
# sample defaults file and the documents.
include(GNUInstallDirs)

install(TARGETS rv2150qz rv2150qz-trainer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/INI2150Q.DAT ${PROJECT_SOURCE_DIR}/data/trainer-targets.ini
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
# The changelog goes in compressed under the name Debian's tools look for.
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND sh -c "gzip -9n < '${PROJECT_SOURCE_DIR}/CHANGELOG.md' > '${changelog}'"
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${changelog} ${PROJECT_SOURCE_DIR}/docs/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README shows the screens from docs/screens; they go beside it so its pictures show.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screens DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.svg")

# The manual page is written in scdoc and built with the programs. Without scdoc the build goes
# on without it, so that a missing documentation tool never breaks a build.
find_program(RV_SCDOC scdoc)
if(RV_SCDOC)
  set(page_source ${PROJECT_SOURCE_DIR}/docs/rv2150qz.1.scd)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/rv2150qz.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND sh -c "'${RV_SCDOC}' < '${page_source}' | gzip -9n > '${page}'"
    DEPENDS ${page_source}
    COMMENT "Building the manual page rv2150qz(1)"
    VERBATIM)
  add_custom_target(manpage ALL DEPENDS ${page})
  # The trainer's page is the same page, under its name.
  file(CREATE_LINK rv2150qz.1.gz ${CMAKE_CURRENT_BINARY_DIR}/rv2150qz-trainer.1.gz SYMBOLIC)
  install(FILES ${page} ${CMAKE_CURRENT_BINARY_DIR}/rv2150qz-trainer.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "scdoc was not found: the manual page is not built or installed")
endif()
