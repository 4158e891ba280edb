# Desktop entries that name a program by its absolute path.

# vesk_exec_argument(<path> <out-var>)
# The path as one argument of an entry's Exec key: bare unless it holds a
# character the desktop-entry rules reserve, else double-quoted with ", `, $
# and \ escaped; then \ doubled for the key's string value and % doubled for
# the field codes. Quotes only where they must be: Debian 12's xdg-mime and
# xdg-open split Exec on blanks and run a quoted path as a name that does not
# exist. host/DesktopEntryText.cpp does the same for the autostart entry.
function(vesk_exec_argument path out)
  string(ASCII 1 first_control)
  string(ASCII 31 last_control)
  string(ASCII 127 delete)
  if(path MATCHES "[${first_control}-${last_control}${delete}]")
    message(FATAL_ERROR "A desktop entry cannot name a path with a control character: ${path}")
  endif()
  set(quote FALSE)
  foreach(reserved " " "\"" "'" "\\" ">" "<" "~" "|" "&" "$" "*" "?" "#" "(" ")" "`")
    string(FIND "${path}" "${reserved}" at)
    if(NOT at EQUAL -1)
      set(quote TRUE)
    endif()
  endforeach()
  set(argument "${path}")
  if(quote)
    string(REPLACE "\\" "\\\\" argument "${argument}")
    string(REPLACE "\"" "\\\"" argument "${argument}")
    string(REPLACE "`" "\\`" argument "${argument}")
    string(REPLACE "$" "\\$" argument "${argument}")
  endif()
  string(REPLACE "\\" "\\\\" argument "${argument}")
  string(REPLACE "%" "%%" argument "${argument}")
  if(quote)
    set(argument "\"${argument}\"")
  endif()
  set(${out} "${argument}" PARENT_SCOPE)
endfunction()

# vesk_desktop_entry(TEMPLATE <file.desktop.in> PROGRAM <target> [COMPONENT <name>])
# Writes the entry twice from a template whose Exec names @VESK_EXEC@: in the
# build tree beside the program, naming the program built there (for the
# tests and the demo), and at install time straight into
# DATADIR/applications, naming the program where this install puts it.
function(vesk_desktop_entry)
  cmake_parse_arguments(ARG "" "TEMPLATE;PROGRAM;COMPONENT" "" ${ARGN})
  if(NOT ARG_COMPONENT)
    set(ARG_COMPONENT ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
  endif()
  get_filename_component(name ${ARG_TEMPLATE} NAME_WLE)
  get_target_property(built ${ARG_PROGRAM} BINARY_DIR)
  vesk_exec_argument("${built}/${ARG_PROGRAM}" VESK_EXEC)
  configure_file(${ARG_TEMPLATE} ${CMAKE_CURRENT_BINARY_DIR}/${name} @ONLY)
  get_filename_component(template ${ARG_TEMPLATE} ABSOLUTE)
  # Straight to its destination, not through the build tree: installs into
  # two prefixes at once (the tests do) must not share a file.
  install(CODE "
    include(\"${PROJECT_SOURCE_DIR}/cmake/VeskDesktopEntry.cmake\")
    vesk_exec_argument(\"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${ARG_PROGRAM}\" VESK_EXEC)
    set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${name}\")
    message(STATUS \"Installing: \${entry}\")
    configure_file(\"${template}\" \"\${entry}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")
  " COMPONENT ${ARG_COMPONENT})
endfunction()
