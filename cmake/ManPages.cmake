# The programs' man pages, made at build time by help2man from each program's
# --help and --version, with a section for each of its modes made from the
# mode's --help (ModeManSections.cmake writes them as an include file), and
# installed to share/man/man1. Without help2man the programs build and
# install without them.
set(MAN_PAGES_BUILT OFF)
if(BUILD_MAN_PAGES)
  find_program(HELP2MAN help2man)
  if(HELP2MAN)
    set(MAN_PAGES_BUILT ON)
  else()
    message(STATUS "help2man not found: the man pages are not made (Debian: apt-get install help2man)")
  endif()
endif()

if(MAN_PAGES_BUILT)
  # The NAME line of each page.
  set(MAN_NAME_pathwalk "estimate the number of corner-to-corner paths of a grid by pruned random walks")
  set(MAN_NAME_deadwalk "estimate the number of corner-to-corner paths of a grid by walks with dead ends")
  set(MAN_NAME_rotatour "find closed knight's tours by random extension and rotation")
  set(MAN_NAME_backtour "find a closed knight's tour of the 8 by 8 board by ordered backtracking")

  set(MAN_PAGE_DIR ${CMAKE_BINARY_DIR}/man/man1)
  set(MAN_PAGES "")
  foreach(program IN LISTS PROGRAMS)
    set(page ${MAN_PAGE_DIR}/${program}.1)
    set(modeSections ${CMAKE_BINARY_DIR}/man/${program}-modes.h2m)
    add_custom_command(OUTPUT ${modeSections}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DOUTPUT=${modeSections}
              -P ${PROJECT_SOURCE_DIR}/cmake/ModeManSections.cmake
      DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/ModeManSections.cmake ${PROJECT_SOURCE_DIR}/cmake/HelpModes.cmake
      COMMENT "Making the mode sections of the man page of ${program}"
      VERBATIM)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${MAN_PAGE_DIR}
      COMMAND ${HELP2MAN} --no-info --section=1 "--name=${MAN_NAME_${program}}" --include=${modeSections}
              --output=${page} $<TARGET_FILE:${program}>
      DEPENDS ${program} ${modeSections}
      COMMENT "Making the man page of ${program}"
      VERBATIM)
    list(APPEND MAN_PAGES ${page})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${MAN_PAGES})
  install(FILES ${MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
