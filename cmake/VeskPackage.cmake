# The Debian package: `cpack -G DEB` in the build tree (scripts/package does
# it from a release build) makes vesk-today_VERSION_ARCH.deb of everything
# `cmake --install` puts in place, below /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk-today)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_VENDOR "the vesk-today authors")
set(CPACK_PACKAGE_CONTACT "the vesk-today authors <vesk-today@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "now-playing widget for the desktop")
# The summary is the synopsis; this, the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "vesk-today shows what a music player plays in a small widget on the
desktop: the track's title, artist, album and artwork, the elapsed and
remaining time and a seek slider, with buttons that control the player.

The package holds the widget, the reference player vesk-player and the
bridge vesk-mpris, which lets any MPRIS player drive the widget.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# GIO is opened with dlopen at the first command (libgio-2.0.so.0), which
# dpkg-shlibdeps cannot see in the binaries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libglib2.0-0 (>= 2.74)")
# The desktop entries name their programs by the packaged path: installed
# with DESTDIR, CMAKE_INSTALL_PREFIX is /usr itself, not the staging folder.
set(CPACK_SET_DESTDIR ON)
# WebP artwork and the widget's own face; Wayland sessions need Qt's plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, fonts-inter")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland, xdg-utils")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
