# A Debian package of what `cmake --install` installs: `cpack -G DEB` in a build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# RV_PACKAGE_MAINTAINER is set with the changelog it signs (cmake/Install.cmake).
set(CPACK_PACKAGE_CONTACT "${RV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "alignment tool for the RV2150QZ UHF trunked radio")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Service technicians use it on a Linux PC whose serial port is cabled
to the radio in its adjustment mode: transmit power, microphone
sensitivity, modulation level and balance, tone and LTR deviation,
squelch sensitivity and a restore of factory defaults, on text screens
in a terminal. rv2150qz-trainer is the same program with a simulated
radio, for training and demonstrations without hardware.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
