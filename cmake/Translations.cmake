# The program's texts in other languages. translations/zonelet_LANG.ts holds one language's
# translations; lrelease compiles each into a .qm file that is built into zonelet_core as a Qt
# resource under :/translations, where the Translations unit looks for it.
#
# `cmake --build BUILD --target translations_update` runs lupdate over the sources and adds the
# texts that are new to every .ts file (and drops those no longer used), for a translator to
# finish. The translations.complete test fails while any text is untranslated.

set(qt_tool_hints ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin)
find_program(ZONELET_LRELEASE lrelease HINTS ${qt_tool_hints} NO_DEFAULT_PATH REQUIRED)
find_program(ZONELET_LUPDATE lupdate HINTS ${qt_tool_hints} NO_DEFAULT_PATH REQUIRED)

file(GLOB ts_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/translations/zonelet_*.ts)
set(qm_dir ${CMAKE_CURRENT_BINARY_DIR}/translations)
set(qm_files)
foreach(ts ${ts_files})
  get_filename_component(name ${ts} NAME_WE)
  set(qm ${qm_dir}/${name}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${qm_dir}
    COMMAND ${ZONELET_LRELEASE} -silent ${ts} -qm ${qm}
    DEPENDS ${ts}
    COMMENT "Compiling the translation ${name}" VERBATIM)
  list(APPEND qm_files ${qm})
endforeach()
# rcc's first format keeps no file times, so two builds of one commit give the same bytes.
qt_add_resources(zonelet_core zonelet_translations PREFIX /translations BASE ${qm_dir} FILES ${qm_files}
                 OPTIONS --format-version 1)

# lupdate reads every call of `translated` (platform/Translation.h) as Qt's translate().
set(ZONELET_LUPDATE_OPTIONS -tr-function-alias translate+=translated -locations none -no-obsolete -silent)
add_custom_target(translations_update
  COMMAND ${ZONELET_LUPDATE} ${ZONELET_LUPDATE_OPTIONS} src platform -ts ${ts_files}
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
  COMMENT "Collecting the program's texts into the translations" VERBATIM)

add_test(NAME translations.complete
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-translations ${ZONELET_LUPDATE} ${ZONELET_LRELEASE})
