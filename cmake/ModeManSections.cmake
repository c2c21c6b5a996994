# Writes a help2man include file with a section for each mode of a program
# (the words under "Subcommands:" in its --help): "COUNT MODE" and so on,
# made from `<program> <mode> --help`, so that the page carries every mode's
# options as well as the program's own. A program without modes gets a file
# whose one section adds nothing to the page: help2man refuses an include
# file without sections.
#   cmake -DPROGRAM=<built program> -DOUTPUT=<include file> -P ModeManSections.cmake

# Returns the text made safe as roff: backslashes and hyphens escaped, and a
# line that would start with a control character kept as text.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/HelpModes.cmake)

get_filename_component(name ${PROGRAM} NAME)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name} --help gave ${status}")
endif()

modes_of_help("${help}" modes)

set(include "${name}: the sections of its modes, made from each mode's --help.\n")
foreach(mode IN LISTS modes)
  execute_process(COMMAND ${PROGRAM} ${mode} --help OUTPUT_VARIABLE modeHelp RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name} ${mode} --help gave ${status}")
  endif()
  string(TOUPPER "${mode}" upperMode)
  string(APPEND include "\n[${upperMode} MODE]\n")
  # The help's lines, each one as roff: the description and the footer as
  # paragraphs, "Options:" and the like as subheadings, and each entry of
  # a list (the option or positional, then its description on the same line
  # or the lines below) as a tagged paragraph with its names in bold.
  string(REPLACE ";" "\\;" modeHelp "${modeHelp}")
  string(REPLACE "\n" ";" lines "${modeHelp}")
  set(paragraph ON)
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      set(paragraph ON)
    elseif(line MATCHES "^Usage: ")
      roff_text("${line}" line)
      string(APPEND include ".PP\n${line}\n")
      set(paragraph OFF)
    elseif(line MATCHES "^([A-Z][A-Za-z ]*):$")
      string(APPEND include ".SS \"${CMAKE_MATCH_1}\"\n")
      set(paragraph OFF)
    elseif(line MATCHES "^  ([^ ][^ ]*( [^ ]+)*)(  +(.*))?$")
      set(term "${CMAKE_MATCH_1}")
      set(description "${CMAKE_MATCH_4}")
      string(REGEX MATCH "^[^ ]+" names "${term}")
      string(LENGTH "${names}" namesLength)
      string(SUBSTRING "${term}" ${namesLength} -1 rest)
      string(REPLACE "," ";" nameList "${names}")
      set(boldNames "")
      foreach(entryName IN LISTS nameList)
        roff_text("${entryName}" entryName)
        list(APPEND boldNames "\\fB${entryName}\\fR")
      endforeach()
      list(JOIN boldNames ", " boldNames)
      roff_text("${rest}" rest)
      string(APPEND include ".TP\n${boldNames}${rest}\n")
      if(NOT description STREQUAL "")
        roff_text("${description}" description)
        string(APPEND include "${description}\n")
      endif()
      set(paragraph OFF)
    else()
      string(STRIP "${line}" line)
      if(paragraph)
        string(APPEND include ".PP\n")
      endif()
      roff_text("${line}" line)
      string(APPEND include "${line}\n")
      set(paragraph OFF)
    endif()
  endforeach()
endforeach()
if(NOT modes)
  string(APPEND include "\n[>DESCRIPTION]\n")
endif()
file(WRITE ${OUTPUT} "${include}")
