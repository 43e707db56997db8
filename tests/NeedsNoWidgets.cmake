# cmake -DPROGRAM=<path> -P NeedsNoWidgets.cmake: fails when the program needs the widget or print
# support library (the companion must run where neither is installed).
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE failed)
if(failed OR NOT libraries MATCHES "libQt6Core")
  message(FATAL_ERROR "could not list the libraries of ${PROGRAM}")
endif()
if(libraries MATCHES "libQt6(Widgets|PrintSupport)")
  message(FATAL_ERROR "${PROGRAM} needs a widget library:\n${libraries}")
endif()
