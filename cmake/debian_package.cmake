# The Debian package of the window program and corvane-cli: `cpack -G DEB` in a build folder
# (scripts/test_package.sh builds and checks it). The files are the install rules' files: the two
# programs, the launcher entry, the icons, the AppStream metainfo and the manual page.
set(CORVANE_PACKAGE_MAINTAINER "Corvane developers" CACHE STRING "Maintainer field of the package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${CORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "designer of Sallen-Key active filters, one stage or many")
set(CPACK_PACKAGE_DESCRIPTION
    "Designs the components of a low-pass or high-pass Sallen-Key stage for a requested fo, Q and "
    "H, or a Butterworth, Bessel, Chebyshev or Linkwitz-Riley filter of up to ten poles as a chain "
    "of stages; rounds them to an E-series and shows what the rounded parts give: gain, phase, "
    "group delay and step response, the op-amp bandwidth needed, the spread with the parts' "
    "tolerances. Analyses typed-in parts; prints or copies a plain-text report; writes SPICE "
    "netlists. Japanese user interface. Includes corvane-cli, the same calculation from a shell.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Library dependencies as dpkg-shlibdeps finds them in the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The engine library in the package's own library folder is no outside dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_FULL_LIBDIR}/corvane)
# CUPS is looked up at run time (when a print job has gone through it), so dpkg-shlibdeps cannot
# see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcups2 (>= 2.2)")
# The faces that stand in for the Windows fonts of the window and the printout.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
include(CPack)
