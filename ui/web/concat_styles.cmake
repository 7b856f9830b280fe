# cmake -DOUT=<file> -DSOURCES=<a.css;b.css;…> -DROOT=<source root> -P concat_styles.cmake
# Writes the areas' stylesheets one after another, each headed by the file it came from.
set(text "/* Generated from the areas' stylesheets (ui/**/*.css); do not edit. */\n")
foreach(source IN LISTS SOURCES)
  file(READ "${source}" body)
  file(RELATIVE_PATH rel "${ROOT}" "${source}")
  string(APPEND text "\n/* ${rel} */\n${body}")
endforeach()
file(WRITE "${OUT}.new" "${text}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
