# CPack: a Debian package (installed under /usr) and a .tar.gz of the same tree, written by
# scripts/package.sh. Depends comes from dpkg-shlibdeps plus what the programs start or load.
set(CPACK_PACKAGE_NAME vornaxel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vornaxel authors")
set(CPACK_PACKAGE_CONTACT ${VORNAXEL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of dBASE and Paradox tables to appointment lists")
# Lines as they appear in the package's description (at most 80 characters).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Vornaxel reads the appointments of a dBASE or Paradox table and writes them"
    "into an export file that an appointment program imports: one line per record"
    "with the date, a flag for yearly dates and a text from one or two columns."
    "Its window is in German or English, with an editor for its texts."
    ""
    "The package also holds vornaxel-export, which writes the same file from the"
    "command line, and vornaxel-lngtool, which reads, writes and checks the"
    "language files.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt platform plugins show the window; xdg-open shows the help pages.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, xdg-utils")
# The window definitions name Arial and Times New Roman; Liberation has their metrics.
# libreoffice-writer-nogui turns filled RTF print files into PDF (TLText::PrintFileToPdf).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-liberation2, qt6-translations-l10n, libreoffice-writer-nogui | libreoffice-writer")

include(CPack)
