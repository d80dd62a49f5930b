# The demo's chapters for the player bar's list, from the markers of a recording of the demo:
# cmake -DCAST=demo.cast -DOUTPUT=demo-chapters.json -P demo_chapters.cmake
# Each marker event is a line [SECONDS, "m", NAME], NAME a JSON string; the list is
# [{"seconds": SECONDS, "name": NAME}, ...].
file(STRINGS ${CAST} markers REGEX "^\\[[0-9.]+, \"m\", \".*\"\\]$")
set(entries "")
foreach(marker IN LISTS markers)
  string(REGEX REPLACE "^\\[([0-9.]+), \"m\", (\".*\")\\]$" "{\"seconds\": \\1, \"name\": \\2}" entry "${marker}")
  list(APPEND entries "${entry}")
endforeach()
list(JOIN entries ",\n  " body)
file(WRITE ${OUTPUT} "[\n  ${body}\n]\n")
