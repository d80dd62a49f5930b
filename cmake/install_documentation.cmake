# Helpers for install(CODE): documentation that depends on where it is installed.

# gzip -9n: no name or time stamp in the file, so a rebuild makes the same bytes.
function(nocarrier_gzip input output gzip)
  get_filename_component(folder "${output}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  execute_process(COMMAND "${gzip}" -9nc INPUT_FILE "${input}" OUTPUT_FILE "${output}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The man page with @DATADIR@ and @LIBEXECDIR@ as the folders under `prefix`, compressed.
function(nocarrier_page_for_prefix template output prefix datadir libexecdir gzip)
  foreach(dir datadir libexecdir)
    if(NOT IS_ABSOLUTE "${${dir}}")
      set(${dir} "${prefix}/${${dir}}")
    endif()
    # roff: a hyphen in a path is a plain minus.
    string(REPLACE "-" "\\-" ${dir} "${${dir}}")
  endforeach()
  file(READ "${template}" page)
  string(REPLACE "@DATADIR@" "${datadir}" page "${page}")
  string(REPLACE "@LIBEXECDIR@" "${libexecdir}" page "${page}")
  file(WRITE "${output}.plain" "${page}")
  nocarrier_gzip("${output}.plain" "${output}" "${gzip}")
endfunction()

# A file that names installed programs and files by their full path (a unit, a drop-in, a
# script): @NOCARRIER_PROGRAM@, @NOCARRIER_KIOSK_SHELL@ and @NOCARRIER_SSHD_DROP_IN@ as they are
# under `prefix`, and @TELNETD@.
function(nocarrier_fill_paths template output prefix bindir libexecdir datadir telnetd)
  foreach(dir bindir libexecdir datadir)
    if(NOT IS_ABSOLUTE "${${dir}}")
      set(${dir} "${prefix}/${${dir}}")
    endif()
  endforeach()
  file(READ "${template}" text)
  string(REPLACE "@NOCARRIER_PROGRAM@" "${bindir}/nocarrier" text "${text}")
  string(REPLACE "@NOCARRIER_KIOSK_SHELL@" "${libexecdir}/nocarrier/nocarrier-kiosk-shell" text "${text}")
  string(REPLACE "@NOCARRIER_SSHD_DROP_IN@" "${datadir}/nocarrier/board/nocarrier-show.conf" text "${text}")
  string(REPLACE "@TELNETD@" "${telnetd}" text "${text}")
  file(WRITE "${output}" "${text}")
endfunction()
