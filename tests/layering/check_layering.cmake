# The layering of the subsystems, checked on the real tree: every #include of the sources under
# SOURCE_DIR and every link of the libraries listed in LINKS (one line per library: "name folder
# link|link|...", written when the build is generated) must follow the table below. Prints one
# line per crossing, naming the file and the include (or the library and the link), and fails.
#
#   cmake -DSOURCE_DIR=<src> -DLINKS=<file> -P check_layering.cmake
#
# Dependencies point down the subsystems: effects may use render, render may use content, never
# the reverse. tools/ and tests/ may use everything and are not checked.
cmake_minimum_required(VERSION 3.20)

# The subsystems each subsystem's files may include and its libraries may link (its own always).
set(uses_app app content core data effects platform procedural programs render)
set(uses_effects render programs content procedural data core)
set(uses_render content programs procedural data core)
set(uses_programs core)
set(uses_content data core)
set(uses_procedural core)
set(uses_data core)
set(uses_core "")
set(uses_platform core)
set(subsystems app effects render programs content procedural data core platform)

# Headers allowed across the table, as "where>header": where is a folder ("programs/") or one file.
# content's plain records are all that a program generator and DemoContext need of content, and
# the GL loader fetches its entry points through the platform.
set(crossings
    programs/>content/scene.h programs/>content/mesh.h programs/>content/texture.h
    programs/>content/layer_flags.h programs/>content/effect_slot.h
    core/demo_context.h>content/scene.h core/demo_context.h>content/mesh.h
    core/demo_context.h>content/texture.h
    core/>platform/platform.h)

# System headers and external libraries that only some subsystems may use, as
# "regular expression>subsystem,subsystem,...". The first rule whose expression matches decides.
set(system_header_rules
    "^(SDL2/|EGL/|X11/|GL/glx|imgui_impl)>platform"
    "^imgui\\.h$>platform,app"
    "^GL/>app,content,core,effects,platform,programs,render"
    "^(png|jpeglib|jerror)\\.h$>content"
    "^zlib\\.h$>data,content")
# Library rules apply to everything a library links, directly or through another library.
set(link_rules
    "^(OpenGL::EGL|OpenGL::GLX|X11::|PkgConfig::SDL2|PkgConfig::IMGUI)>platform,app"
    "^(OpenGL::|GL$)>app,content,core,effects,platform,programs,render")

set(crossed "")

# Sets `out` to what the first rule of `rules` whose expression matches `name` says of subsystem
# `from`: "" when it may use `name`, else the subsystems that may, joined by ", ".
function(rule_for rules name from out)
  foreach(rule IN LISTS rules)
    string(FIND "${rule}" ">" at REVERSE)
    string(SUBSTRING "${rule}" 0 ${at} expression)
    math(EXPR after "${at} + 1")
    string(SUBSTRING "${rule}" ${after} -1 allowed)
    if(name MATCHES "${expression}")
      string(REPLACE "," ";" allowed_list "${allowed}")
      if(from IN_LIST allowed_list)
        set(${out} "" PARENT_SCOPE)
      else()
        string(REPLACE "," ", " allowed "${allowed}")
        set(${out} "${allowed}" PARENT_SCOPE)
      endif()
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(may_use from to out)
  if(from STREQUAL to OR to IN_LIST uses_${from})
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(is_crossing file header out)
  foreach(c IN LISTS crossings)
    string(FIND "${c}" ">" at)
    string(SUBSTRING "${c}" 0 ${at} where)
    math(EXPR after "${at} + 1")
    string(SUBSTRING "${c}" ${after} -1 allowed)
    if(NOT header STREQUAL allowed)
      continue()
    endif()
    string(LENGTH "${where}" length)
    string(SUBSTRING "${file}" 0 ${length} start)
    if((where MATCHES "/$" AND start STREQUAL where) OR file STREQUAL where)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# ---- Includes ----
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "no source folder \"${SOURCE_DIR}\"")
endif()
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT sources)
foreach(file IN LISTS sources)
  string(REGEX REPLACE "/.*" "" from "${file}")
  if(NOT from IN_LIST subsystems OR NOT file MATCHES "/")
    list(APPEND crossed "${file}: lies in no subsystem of the layering table")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
      list(APPEND crossed "${file}: an include the check cannot read: ${line}")
      continue()
    endif()
    set(header "${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_1 STREQUAL "<")
      rule_for("${system_header_rules}" "${header}" ${from} only)
      if(only)
        list(APPEND crossed "${file}: includes <${header}>, which only ${only} may use")
      endif()
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" to "${header}")
    if(NOT header MATCHES "/" OR NOT to IN_LIST subsystems)
      list(APPEND crossed
           "${file}: includes \"${header}\", which does not begin with its subsystem (\"core/x.h\")")
      continue()
    endif()
    may_use(${from} ${to} ok)
    if(NOT ok)
      is_crossing("${file}" "${header}" ok)
    endif()
    if(NOT ok)
      list(APPEND crossed "${file}: includes \"${header}\": ${from} may not use ${to}")
    endif()
  endforeach()
endforeach()

# ---- Links ----
if(NOT EXISTS "${LINKS}")
  message(FATAL_ERROR "no list of the libraries' links \"${LINKS}\"")
endif()
file(STRINGS "${LINKS}" link_lines)
set(libraries "")
foreach(line IN LISTS link_lines)
  if(NOT line MATCHES "^([^ ]+) ([^ ]+) ?(.*)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  list(APPEND libraries ${name})
  set(folder_${name} "${CMAKE_MATCH_2}")
  string(REPLACE "|" ";" links "${CMAKE_MATCH_3}")
  # Markers of links made from another folder are not libraries.
  list(FILTER links EXCLUDE REGEX "^::@")
  set(links_${name} "${links}")
endforeach()

foreach(name IN LISTS libraries)
  set(from "${folder_${name}}")
  # Everything the library links, each with the library it links through.
  set(seen "")
  set(queue "")
  foreach(l IN LISTS links_${name})
    list(APPEND queue "${l}>${name}")
  endforeach()
  while(queue)
    list(POP_FRONT queue item)
    string(FIND "${item}" ">" at REVERSE)
    string(SUBSTRING "${item}" 0 ${at} link)
    math(EXPR after "${at} + 1")
    string(SUBSTRING "${item}" ${after} -1 via)
    if(link IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${link}")
    set(how "links ${link}")
    if(NOT via STREQUAL name)
      set(how "links ${link} through ${via}")
    endif()
    if(link IN_LIST libraries)
      may_use(${from} ${folder_${link}} ok)
      if(NOT ok)
        list(APPEND crossed "library ${name} (${from}): ${how}: ${from} may not use ${folder_${link}}")
      endif()
      foreach(l IN LISTS links_${link})
        list(APPEND queue "${l}>${link}")
      endforeach()
    else()
      rule_for("${link_rules}" "${link}" ${from} only)
      if(only)
        list(APPEND crossed "library ${name} (${from}): ${how}, which only ${only} may use")
      endif()
    endif()
  endwhile()
endforeach()

list(LENGTH sources source_count)
list(LENGTH libraries library_count)
if(source_count EQUAL 0 OR library_count EQUAL 0)
  message(FATAL_ERROR "nothing to check: ${source_count} sources, ${library_count} libraries")
endif()
if(crossed)
  list(JOIN crossed "\n" report)
  message(FATAL_ERROR "the layering is crossed:\n${report}")
endif()
message(STATUS "${source_count} sources and ${library_count} libraries follow the layering")
