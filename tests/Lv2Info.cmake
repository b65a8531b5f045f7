# Reads a built plug-in's description as LV2 hosts do, through lilv's lv2info, into `out_var` (and
# lilv's complaints into `err_var`); a failing lv2info stops the check.
# Needs LV2INFO, LV2_DIR (the folder holding the bundle) and URI.
macro(vyr_read_lv2info out_var err_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "LV2_PATH=${LV2_DIR}" "${LV2INFO}" "${URI}"
    RESULT_VARIABLE vyr_lv2info_rc OUTPUT_VARIABLE ${out_var} ERROR_VARIABLE ${err_var} TIMEOUT 120)
  if(NOT vyr_lv2info_rc EQUAL 0)
    message(FATAL_ERROR "lv2info failed (${vyr_lv2info_rc}):\n${${err_var}}")
  endif()
endmacro()
