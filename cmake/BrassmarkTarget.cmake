# One place for the language standard, warnings and sanitizers of every target.
function(brassmark_target target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  target_compile_definitions(${target} PRIVATE BRASSMARK_VERSION="${PROJECT_VERSION}")
  # Strict Qt: no silent conversion between bytes and text, no Qt keywords as macros.
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_KEYWORDS
    QT_NO_FOREACH QT_NO_JAVA_STYLE_ITERATORS QT_NO_CONTEXTLESS_CONNECT)
  if(BRASSMARK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(BRASSMARK_SANITIZE)
    # Every finding ends the program, so that a test with undefined behaviour fails.
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined
                                            -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(BRASSMARK_FUZZ)
    # Coverage for libFuzzer, and every finding ends the run as a crash it records.
    target_compile_options(${target} PUBLIC -fsanitize=fuzzer-no-link,address,undefined
                                            -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# The Qt headers nearly every file includes, compiled once per library (brassmark_pch) and shared
# by the targets with the same compiler flags (brassmark_reuse_pch).
set(brassmark_core_pch <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QObject>
    <QtSql/QSqlQuery>)
set(brassmark_ui_pch ${brassmark_core_pch} <QtWidgets/QWidget> <QtWidgets/QDialog>
    <QtWidgets/QLabel> <QtWidgets/QPushButton> <QtWidgets/QLineEdit> <QtWidgets/QBoxLayout>)
function(brassmark_pch target)
  if(BRASSMARK_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
function(brassmark_reuse_pch target donor)
  if(BRASSMARK_PCH)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
endfunction()
