# Packages made by CPack from the install rules: `cpack -G DEB` in the build directory gives a
# Debian package that puts the programs in /usr/bin and their manual pages in
# /usr/share/man/man1; `cpack -G TGZ` gives the same tree as an archive.
set(CPACK_PACKAGE_NAME "treva-solvi")
set(CPACK_PACKAGE_VENDOR "TREVA/SOLVI developers")
set(CPACK_PACKAGE_CONTACT "TREVA/SOLVI developers <treva-solvi@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "compiler (treva) and decompiler (solvi) for a small typed language and its program image")
set(CPACK_PACKAGE_DESCRIPTION
  "treva compiles every *.qc source of the current directory into one program image\n\
(progs.dat); solvi decompiles an image back into sources that compile again.")
set(CPACK_RESOURCE_FILE_README "${CMAKE_SOURCE_DIR}/README.md")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${CPACK_PACKAGE_NAME}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "TGZ")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The run-time libraries that the programs need are found by dpkg-shlibdeps when it is
# there (package dpkg-dev); otherwise they are named by hand.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

include(CPack)
