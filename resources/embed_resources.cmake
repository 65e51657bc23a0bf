# Writes OUTPUT, a C++ source that holds the bytes of the reference images and of the glyph
# table text, so that the program carries its data without reading files at run time.
#   SOURCE_DIR  the resources folder
#   IMAGES      the reference images, relative to SOURCE_DIR and separated by "|"; each file
#               name begins with the image's number ("187-help-button.bmp")
#   GLYPHS      the glyph table text, relative to SOURCE_DIR
# Run by the resources library's build (resources/CMakeLists.txt), never by hand.

# The bytes of a file as the body of a C++ array, 16 to a line, ending with a 0 that is not
# part of the file (so that an empty file still makes an array).
function(array_body path out)
  file(READ "${SOURCE_DIR}/${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)  # CMake's expressions know no {16}
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  set(${out} "    ${bytes}0" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" images "${IMAGES}")
set(text "// Generated at build time by resources/embed_resources.cmake from the files of\n")
string(APPEND text "// resources/. Do not edit; regenerate those files instead.\n")
string(APPEND text "#include \"resources/embedded_resources.h\"\n\nnamespace brovik {\n\n")
string(APPEND text "namespace {\n\n")
set(entries "")
foreach(image IN LISTS images)
  get_filename_component(name "${image}" NAME)
  if(NOT name MATCHES "^([0-9]+)-")
    message(FATAL_ERROR "reference image ${image}: the file name does not begin with a number")
  endif()
  set(number "${CMAKE_MATCH_1}")
  array_body("${image}" body)
  string(APPEND text "// ${image}\nconstexpr std::uint8_t kImage${number}[] = {\n${body}};\n\n")
  string(APPEND entries
         "    {${number}, std::span(kImage${number}, sizeof kImage${number} - 1)},\n")
endforeach()
array_body("${GLYPHS}" body)
string(APPEND text "// ${GLYPHS}\nconstexpr std::uint8_t kGlyphText[] = {\n${body}};\n\n")
string(APPEND text "constexpr EmbeddedBitmap kImages[] = {\n${entries}};\n\n")
string(APPEND text "}  // namespace\n\n")
string(APPEND text "std::span<const EmbeddedBitmap> EmbeddedReferenceBitmaps() {\n")
string(APPEND text "  return kImages;\n}\n\n")
string(APPEND text "std::span<const std::uint8_t> EmbeddedGlyphText() {\n")
string(APPEND text "  return std::span(kGlyphText, sizeof kGlyphText - 1);\n}\n\n")
string(APPEND text "}  // namespace brovik\n")
file(WRITE "${OUTPUT}" "${text}")
