# The layering of the sources, lowest first: include, platform, texts and driver, dialogs,
# program/storage, program/engine, program/reports, program/shell. A file includes headers of its own
# layer and of lower ones only (so a dialog library includes nothing of program/). tools/ (the test
# peers) stands apart: it includes include/, platform/ and itself, never driver/, and only tools/,
# tests/ and bench/ include it. tests/ and bench/ may include anything. The stand-ins of the outside
# dialog libraries SheetTemplateEditor and WatchSettingsDialog stand with the dialogs, though their
# folders are under platform/: they show the titles of parameters, which texts/ writes.
#
#   cmake -DROOT=<source folder> [-DEXPECT_VIOLATIONS=n] -P CheckLayers.cmake
# Without EXPECT_VIOLATIONS it fails on any violation; with it, unless exactly n are found.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(layer_names platform/sheet_template platform/watch_settings
                include platform texts driver dialogs program/storage program/engine program/reports program/shell)
set(layer_ranks 3 3 0 1 2 2 3 4 5 6 7)

# The layer of a path from the source root: its name in `name`, its rank in `rank` (-1: no layer).
function(layer_of path name rank)
  set(found "")
  set(found_rank -1)
  if(path MATCHES "^tools/")
    set(found tools)
  else()
    list(LENGTH layer_names count)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      list(GET layer_names ${i} layer)
      if(path MATCHES "^${layer}/")
        set(found ${layer})
        list(GET layer_ranks ${i} found_rank)
        break()
      endif()
    endforeach()
  endif()
  set(${name} "${found}" PARENT_SCOPE)
  set(${rank} ${found_rank} PARENT_SCOPE)
endfunction()

set(files "")
foreach(folder include platform texts driver dialogs program tools)
  if(IS_DIRECTORY "${ROOT}/${folder}")
    file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp" "${ROOT}/${folder}/*.cpp")
    list(APPEND files ${found})
  endif()
endforeach()
list(SORT files)

set(violations 0)
foreach(file IN LISTS files)
  layer_of("${file}" own own_rank)
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    layer_of("${header}" target target_rank)
    if(target STREQUAL "")
      continue()  # a header of the file's own folder, or of no layer
    endif()
    set(wrong FALSE)
    if(own STREQUAL "tools")
      if(NOT (target STREQUAL "tools" OR target STREQUAL "include" OR target STREQUAL "platform"))
        set(wrong TRUE)
      endif()
    elseif(target STREQUAL "tools" OR target_rank GREATER own_rank)
      set(wrong TRUE)
    endif()
    if(wrong)
      message(STATUS "${file}: ${own} includes \"${header}\" of ${target}")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(DEFINED EXPECT_VIOLATIONS)
  if(NOT violations EQUAL EXPECT_VIOLATIONS)
    message(FATAL_ERROR "${violations} layering violations in ${count} files, ${EXPECT_VIOLATIONS} expected")
  endif()
  message(STATUS "${violations} layering violations in ${count} files, as expected")
elseif(violations GREATER 0)
  message(FATAL_ERROR "${violations} layering violations in ${count} files")
else()
  message(STATUS "${count} files, no layering violation")
endif()
