# Runs the layering check on the planted tree, whose includes and links cross the table, and
# expects it to fail naming each crossing, and only those.
#
#   cmake -DCHECK=<check_layering.cmake> -DPLANTED=<folder> -P expect_crossings.cmake
cmake_minimum_required(VERSION 3.20)

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PLANTED}/src -DLINKS=${PLANTED}/links.txt -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
# CMake wraps long messages: compare with every run of blanks as one space.
string(REGEX REPLACE "[ \t\n]+" " " said "${out}${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "the planted crossings pass the check: ${said}")
endif()

set(expected
    "data/planted.cpp: includes \"render/scene_frame.h\": data may not use render"
    "data/planted.cpp: includes <GL/gl.h>, which only"
    "data/planted.cpp: includes \"timeline.h\", which does not begin with its subsystem"
    "programs/planted.h: includes \"content/scene_loader.h\": programs may not use content"
    "library zarvo_data (data): links OpenGL::GL through zarvo_gl, which only"
    "library zarvo_content (content): links zarvo_render: content may not use render")
set(not_expected "data/timeline.h" "content/mesh.h" "library zarvo_render" "ZLIB")
foreach(text IN LISTS expected)
  string(FIND "${said}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check does not say \"${text}\"; it says: ${said}")
  endif()
endforeach()
foreach(text IN LISTS not_expected)
  string(FIND "${said}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check names \"${text}\", which crosses nothing: ${said}")
  endif()
endforeach()
