# The VGA glyphs as a source file in the calling folder's build folder, written by
# nocarrier-glyph-table (built here, or imported from a native build by the browser build).
# Sets `output_variable` to the file's path.
function(nocarrier_write_glyph_table output_variable)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/built_in_vga_font.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND nocarrier-glyph-table ${source}
    DEPENDS nocarrier-glyph-table
    COMMENT "Writing the VGA glyphs as a source file"
    VERBATIM
  )
  set(${output_variable} ${source} PARENT_SCOPE)
endfunction()
