# Installing like a desktop program: the binary, its desktop entry, icon, AppStream metadata and
# manual page, and a Debian package of the same files built by CPack from this build tree.

include(GNUInstallDirs)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)

set(data_dir ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(staged_dir ${CMAKE_CURRENT_BINARY_DIR}/installed-data)
set(ZONELET_APPSTREAM_ID app.zonelet.Zonelet)

# The icon is drawn once as SVG; every bitmap size is rendered from it.
set(ZONELET_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_outputs)
foreach(size ${ZONELET_ICON_SIZES})
  set(png ${staged_dir}/icons/hicolor/${size}x${size}/apps/zonelet.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staged_dir}/icons/hicolor/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --format png
            --output ${png} ${data_dir}/zonelet.svg
    DEPENDS ${data_dir}/zonelet.svg
    COMMENT "Rendering the ${size} px icon" VERBATIM)
  list(APPEND icon_outputs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Whoever builds the package is its maintainer, named the Debian way (DEBFULLNAME, DEBEMAIL or
# EMAIL), else by the tree's git identity.
set(maintainer_name "$ENV{DEBFULLNAME}")
set(maintainer_email "$ENV{DEBEMAIL}")
if(NOT maintainer_email)
  set(maintainer_email "$ENV{EMAIL}")
endif()
find_package(Git QUIET)
foreach(field name email)
  if(NOT maintainer_${field} AND GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_CURRENT_SOURCE_DIR} config user.${field}
                    OUTPUT_VARIABLE maintainer_${field} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endforeach()
if(NOT maintainer_name)
  set(maintainer_name "The Zonelet developers")
endif()
set(CPACK_PACKAGE_CONTACT "${maintainer_name}")
if(maintainer_email)
  set(CPACK_PACKAGE_CONTACT "${maintainer_name} <${maintainer_email}>")
endif()

# The release stamps carry the one project version and the release's date (CMakeLists.txt), never
# the build's, so that two builds of one commit are identical.
execute_process(COMMAND date -u -d ${ZONELET_RELEASE_DATE} "+%a, %d %b %Y %H:%M:%S +0000"
                OUTPUT_VARIABLE ZONELET_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${data_dir}/app.zonelet.Zonelet.metainfo.xml
  ${staged_dir}/${ZONELET_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${data_dir}/changelog.in ${staged_dir}/changelog @ONLY)
configure_file(${data_dir}/zonelet.1.in ${staged_dir}/zonelet.1 @ONLY)

# Debian wants manual pages and changelogs compressed, without a timestamp in the gzip header.
foreach(name zonelet.1 changelog)
  add_custom_command(OUTPUT ${staged_dir}/${name}.gz
    COMMAND ${GZIP} -9 -n -f -k ${staged_dir}/${name}
    DEPENDS ${staged_dir}/${name} ${data_dir}/zonelet.1.in ${data_dir}/changelog.in
    COMMENT "Compressing ${name}" VERBATIM)
endforeach()
add_custom_target(zonelet_data ALL DEPENDS ${icon_outputs} ${staged_dir}/zonelet.1.gz ${staged_dir}/changelog.gz)

install(TARGETS zonelet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Named after the AppStream id, which the program also gives Qt as its desktop file name
# (Wayland app ids and the portals key on it).
install(FILES ${data_dir}/${ZONELET_APPSTREAM_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data_dir}/zonelet.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${staged_dir}/${ZONELET_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${staged_dir}/zonelet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${staged_dir}/changelog.gz ${data_dir}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zonelet)
# The user's guide and its pictures, where the manual page's SEE ALSO points.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zonelet)
file(GLOB doc_pictures CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.png)
install(FILES ${doc_pictures} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zonelet/docs)
# Shell completion, where each shell looks for that of an installed package.
install(FILES ${data_dir}/completions/zonelet.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME zonelet)
install(FILES ${data_dir}/completions/_zonelet DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${data_dir}/completions/zonelet.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# The Debian package: dependencies come from the binary (dpkg-shlibdeps); Qt's platform plugins
# are loaded at run time, so they are named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zonelet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zonelet developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "see and name your virtual desktops")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zonelet keeps an item in the panel that shows the current desktop's name in
that desktop's colour. Its menu lists every desktop, switches to one and
renames it in place; every desktop carries a large translucent label, tinted
by how recently it was used.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own texts (a line edit's menu, the colour picker) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_CURRENT_BINARY_DIR}/package)
include(CPack)

# The installed tree checked as a user's machine would see it.
add_test(NAME install.tree
  COMMAND sh -c "rm -rf install-test && '${CMAKE_COMMAND}' --install . --prefix install-test >/dev/null && '${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-installed' install-test ${PROJECT_VERSION}"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

# One instance per display: on the simulated desktop, and on a private X desktop where one can
# be started.
add_test(NAME instance.second-start
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/instance/second-start.sh $<TARGET_FILE:zonelet> --backend sim)
# A German user's start: the simulated desktop keeps its texts as written; a real one speaks German.
add_test(NAME instance.language
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/instance/language.sh $<TARGET_FILE:zonelet> "Desktop 1"
          "Zonelet Preferences" --backend sim)
add_test(NAME instance.completions
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/instance/completions.sh $<TARGET_FILE:zonelet> ${CMAKE_CURRENT_SOURCE_DIR})
find_program(XVFB Xvfb)
find_program(OPENBOX openbox)
if(XVFB AND OPENBOX)
  add_test(NAME x11.second-start
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/x11-desktop --
            ${CMAKE_CURRENT_SOURCE_DIR}/tests/instance/second-start.sh $<TARGET_FILE:zonelet> --backend x11)
  set_tests_properties(x11.second-start PROPERTIES LABELS x11)
  add_test(NAME x11.language
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/x11-desktop --
            ${CMAKE_CURRENT_SOURCE_DIR}/tests/instance/language.sh $<TARGET_FILE:zonelet> "Arbeitsfläche 1"
            "Zonelet-Einstellungen" --backend x11)
  set_tests_properties(x11.language PROPERTIES LABELS x11)
endif()
