# Builds one manual with quobel itself, as an author would: a project on the manual's start
# page, then "quobel /c --strict", which fails when a page refers to a file the build
# cannot pack, so a broken link in the manual breaks the build.
#   cmake -DQUOBEL=.. -DSTART=help/en/index.htm -DOUT=build/HELP.QBK -DLANGUAGE=0
#         -DWORK=build/help-en -P HelpBook.cmake
cmake_minimum_required(VERSION 3.20)
foreach(v QUOBEL START OUT LANGUAGE WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "HelpBook.cmake needs -D${v}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# Own settings folder, so that the developer's language and recent projects stay untouched;
# no display, so that the build runs on the console.
set(ENV{QUOBEL_CONFIG_DIR} "${WORK}/config")
set(ENV{DISPLAY} "")
set(ENV{WAYLAND_DISPLAY} "")
set(ENV{QT_QPA_PLATFORM} "")
set(project "${WORK}/manual.qbp")

# A book for reading: a larger window, every bar, the full-text search, PNG screenshots.
execute_process(
  COMMAND "${QUOBEL}" --set "StartFile=${START}" "OutputFile=${OUT}" OutputType=1
          "OutputLanguage=${LANGUAGE}" WindowWidth=900 WindowHeight=680 FullTextSearch=0
          NoSaveImage=0 FileTypes=1PNG "${project}"
  RESULT_VARIABLE set_result)
if(NOT set_result EQUAL 0)
  message(FATAL_ERROR "quobel --set could not write the manual's project ${project}")
endif()
execute_process(COMMAND "${QUOBEL}" /c "${project}" --strict RESULT_VARIABLE build_result)
if(NOT build_result EQUAL 0)
  message(FATAL_ERROR "The manual ${START} could not be built into ${OUT}; "
                      "a link that leads nowhere is listed above.")
endif()
