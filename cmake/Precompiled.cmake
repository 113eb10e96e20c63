# SPDX-License-Identifier: GPL-3.0-or-later
# Precompiled headers: most of a cold compile here is parsing the same Qt, standard library and
# JSON headers again for every file. Each target gets one precompiled header of those it uses.
# Off by default, so that a file that forgets an include of its own fails in everyday builds;
# scripts/test turns it on, where the compiler cache is often cold (a fresh machine).
option(ZONELET_PCH "Precompile the common headers of each target" OFF)

set(zonelet_pch_common
  <algorithm> <cmath> <cstdint> <functional> <map> <memory> <optional> <set> <string>
  <string_view> <vector>
  <QtCore/QCoreApplication> <QtCore/QObject> <QtCore/QString> <QtCore/QTimer>)
set(zonelet_pch_gui <QtGui/QColor> <QtGui/QGuiApplication> <QtGui/QImage> <QtGui/QPainter>
  <QtGui/QScreen> <QtWidgets/QApplication> <QtWidgets/QLabel> <QtWidgets/QWidget>)

# zonelet_precompile(TARGET [GUI] [JSON] [TEST])
function(zonelet_precompile target)
  if(NOT ZONELET_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 pch "GUI;JSON;TEST" "" "")
  set(headers ${zonelet_pch_common})
  if(pch_GUI)
    list(APPEND headers ${zonelet_pch_gui})
  endif()
  if(pch_JSON)
    list(APPEND headers <nlohmann/json.hpp>)
  endif()
  if(pch_TEST)
    list(APPEND headers <gtest/gtest.h> <QtCore/QTemporaryDir> <QtCore/QProcess>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # Standard headers read from a precompiled header are no longer system headers to GCC 12, and
  # its bounds checks then report the inlined copies in its own std::string concatenation.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                           -Wno-stringop-overread -Wno-restrict)
  endif()
endfunction()
