# The Debian package: the program folder in /opt/rx40panel (read-only to users: their files go
# to their own data folder), a link in /usr/bin, the desktop entry, icon and AppStream metadata.
#   cpack -G DEB   (in the build folder) -> rx40panel_<version>_amd64.deb
set(RX40_PKG ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${RX40_PKG})
file(CREATE_LINK /opt/rx40panel/rx40panel ${RX40_PKG}/rx40panel SYMBOLIC)
string(TIMESTAMP RX40_RELEASE_DATE "%Y-%m-%d" UTC) # SOURCE_DATE_EPOCH where set
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/io.github.rx40panel.metainfo.xml
               ${RX40_PKG}/io.github.rx40panel.metainfo.xml @ONLY)

# The user's folders stay out: without them an installed panel uses the per-user folder even
# when root starts it. Leftovers of runs from the build folder stay out too.
install(DIRECTORY ${DIST}/ DESTINATION opt/rx40panel USE_SOURCE_PERMISSIONS
        PATTERN "setting" EXCLUDE PATTERN "wav" EXCLUDE PATTERN "log.log" EXCLUDE PATTERN "*.sock" EXCLUDE
        # Libraries are loaded, not run.
        PATTERN "*.so" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Programs and libraries without their symbols, as Debian ships them.
install(CODE [[
  file(GLOB elf_files "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/opt/rx40panel/*")
  foreach(f IN LISTS elf_files)
    file(READ "${f}" head LIMIT 4 HEX)
    if(head STREQUAL "7f454c46")
      execute_process(COMMAND strip --strip-unneeded --remove-section=.comment --remove-section=.note "${f}"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
]])
install(FILES ${RX40_PKG}/rx40panel DESTINATION usr/bin)
install(FILES packaging/linux/rx40panel.desktop DESTINATION usr/share/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/rx40panel.png DESTINATION usr/share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/icons/rx40panel.svg DESTINATION usr/share/icons/hicolor/scalable/apps)
install(FILES ${RX40_PKG}/io.github.rx40panel.metainfo.xml DESTINATION usr/share/metainfo)
install(FILES packaging/linux/copyright DESTINATION usr/share/doc/rx40panel)
install(FILES packaging/linux/lintian-overrides DESTINATION usr/share/lintian/overrides RENAME rx40panel)
# A native package's changelog, for this version.
string(TIMESTAMP RX40_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/changelog.in ${RX40_PKG}/changelog @ONLY)
execute_process(COMMAND gzip -9n -c ${RX40_PKG}/changelog OUTPUT_FILE ${RX40_PKG}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${RX40_PKG}/changelog.gz DESTINATION usr/share/doc/rx40panel)
# The manual page, compressed as Debian ships them (no name or time in the gzip header).
execute_process(COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/linux/rx40panel.1
                OUTPUT_FILE ${RX40_PKG}/rx40panel.1.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/linux/rx40panel.1)
install(FILES ${RX40_PKG}/rx40panel.1.gz DESTINATION usr/share/man/man1)
install(FILES packaging/linux/rx40panel.bash-completion DESTINATION usr/share/bash-completion/completions
        RENAME rx40panel)
install(FILES packaging/linux/_rx40panel DESTINATION usr/share/zsh/vendor-completions)
# The microphone's HID interface for the seat's user, for the maker's library under Wine: the rule
# ships where the USB vendor id is known (-DRX40_USB_VENDOR_ID=1a2b[:3c4d]); else the user writes
# it with /opt/rx40panel/rx40-udev-rule and the id lsusb shows.
set(RX40_USB_VENDOR_ID "" CACHE STRING "USB vendor[:product] id of the microphone, for its udev rule")
if(RX40_USB_VENDOR_ID)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/packaging/linux/rx40-udev-rule --print ${RX40_USB_VENDOR_ID}
                  OUTPUT_FILE ${RX40_PKG}/70-rx40panel.rules COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${RX40_PKG}/70-rx40panel.rules DESTINATION lib/udev/rules.d)
endif()
install(FILES packaging/windows/THIRD_PARTY_NOTICES.txt DESTINATION usr/share/doc/rx40panel)
if(RX40_INTEGRATIONS)
  # The Stream Deck plugin, for OpenDeck ("Install from file").
  install(FILES ${STREAMDECK_OUT}/io.github.rx40panel.streamDeckPlugin DESTINATION usr/share/rx40panel)
  # The Companion module's package, for Companion on this or another machine ("Import module").
  install(FILES ${COMPANION_OUT}/tavri-rx40panel.tgz DESTINATION usr/share/rx40panel)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rx40panel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Control panel for the RX40 USB microphone and sound card")
# The long description alone, as one string: CPack puts the summary before it, and a CMake list
# would be joined with ";".
# Lines of at most 80 characters, as apt shows them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Shows the connected RX40, KQ3, KQ3X, LN7 or LN5 unit and edits its hardware\n\
settings, keeps a library of effect presets, plays MP3 effects from pads and\n\
global hotkeys, and records the device's input to WAV or FLAC with export\n\
to MP3.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "rx40panel developers <rx40panel@users.noreply.github.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/rx40panel/rx40panel")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# What the files link, found by dpkg-shlibdeps, and what the framework opens at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxext6, libxrandr2, libxinerama1, libxcursor1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates, fonts-wqy-zenhei | fonts-noto-cjk, libjack-jackd2-0 | libjack0")
# The maker's Windows device library runs through Wine; lsusb finds the id for the udev rule.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine, usbutils")
include(CPack)
