# Reads a built LV2 bundle's presets the way LV2 hosts list them: every preset the manifest
# declares carries a name, and lilv (lv2info) shows no preset without one.
# Arguments: -DLV2INFO=<lv2info> -DLV2_DIR=<folder holding the bundle> -DNAME=<bundle name>
#            -DURI=<plug-in URI>
set(manifest "${LV2_DIR}/${NAME}.lv2/manifest.ttl")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "no manifest at ${manifest}")
endif()
file(READ "${manifest}" ttl)
# One entry per statement (CMake lists split at ";", which Turtle uses inside statements).
string(REPLACE ";" "," ttl "${ttl}")
string(REPLACE " .\n" ";" statements "${ttl}")
foreach(statement IN LISTS statements)
  if(statement MATCHES "a pset:Preset" AND NOT statement MATCHES "rdfs:label \"[^\"]+\"")
    message(FATAL_ERROR "${NAME}: a preset without a name in manifest.ttl:\n${statement}")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/Lv2Info.cmake)
vyr_read_lv2info(out err)
if(NOT out MATCHES "Name:[ \t]+${NAME}")
  message(FATAL_ERROR "lv2info does not name the plug-in '${NAME}':\n${out}")
endif()
# lv2info lists each preset's label on its own line under "Presets:".
string(FIND "${out}" "Presets:" at)
if(at GREATER_EQUAL 0)
  string(SUBSTRING "${out}" ${at} -1 rest)
  string(REGEX MATCH "Presets:[^\n]*\n(\t\t[^\n]*\n)*" block "${rest}")
  if(block MATCHES "\n\t\t[ \t]*\n")
    message(FATAL_ERROR "${NAME}: lv2info lists a preset without a name:\n${block}")
  endif()
endif()

