# Builds QbkView.exe, the Windows reader, with the mingw-w64 cross-compiler: its own main
# (src/winreader/) and the parts of the core that read a container and write a web book,
# none of which needs more than the C++ library. Statically linked, so that it needs no DLL
# beyond those every Windows has (KERNEL32, USER32, SHELL32, msvcrt).
option(QUOBEL_WINDOWS_READER "Cross-compile the Windows reader QbkView.exe (needs mingw-w64)" ON)
if(NOT QUOBEL_WINDOWS_READER)
  return()
endif()
find_program(QUOBEL_MINGW_CXX x86_64-w64-mingw32-g++)
if(NOT QUOBEL_MINGW_CXX)
  message(WARNING "x86_64-w64-mingw32-g++ not found (Debian: mingw-w64): no Windows reader, "
                  "so stand-alone outputs need quobel /c --linux-exe")
  return()
endif()

set(QUOBEL_WINDOWS_READER_SOURCES
    ${CMAKE_SOURCE_DIR}/src/winreader/WinReader.cpp
    ${CMAKE_SOURCE_DIR}/src/webreader/WebBook.cpp
    ${CMAKE_SOURCE_DIR}/src/build/ContainerReader.cpp
    ${CMAKE_SOURCE_DIR}/src/build/RandomAccessFile.cpp
    ${CMAKE_SOURCE_DIR}/src/model/Cipher.cpp
    ${CMAKE_SOURCE_DIR}/src/model/PresentationOptions.cpp
    ${WEBREADER_CPP})
set(QUOBEL_WINDOWS_READER_FLAGS
    -std=c++20 -Os -s -static -municode -mwindows -DNDEBUG -Wall -Wextra
    -ffunction-sections -fdata-sections -Wl,--gc-sections)
set(program_dir ${CMAKE_BINARY_DIR})
if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(program_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endif()
set(QUOBEL_WINDOWS_READER_EXE ${program_dir}/QbkView.exe)
add_custom_command(
  OUTPUT ${QUOBEL_WINDOWS_READER_EXE}
  COMMAND ${QUOBEL_MINGW_CXX} ${QUOBEL_WINDOWS_READER_FLAGS} -I${CMAKE_SOURCE_DIR}/src
          -I${CMAKE_BINARY_DIR}/generated ${QUOBEL_WINDOWS_READER_SOURCES}
          -o ${QUOBEL_WINDOWS_READER_EXE} -lshell32
  DEPENDS ${QUOBEL_WINDOWS_READER_SOURCES} ${CMAKE_SOURCE_DIR}/src/webreader/WebBook.h
          ${CMAKE_SOURCE_DIR}/src/build/ContainerReader.h ${CMAKE_SOURCE_DIR}/src/build/Container.h
          ${CMAKE_SOURCE_DIR}/src/build/RandomAccessFile.h ${CMAKE_SOURCE_DIR}/src/model/Cipher.h
          ${CMAKE_SOURCE_DIR}/src/model/PresentationOptions.h ${CMAKE_SOURCE_DIR}/src/model/ProjectSettings.h
          ${CMAKE_SOURCE_DIR}/src/platform/FileSystem.h ${CMAKE_SOURCE_DIR}/src/resources/texts/ReaderTexts.inc
  COMMENT "Cross-compiling the Windows reader QbkView.exe"
  VERBATIM)
add_custom_target(windows_reader ALL DEPENDS ${QUOBEL_WINDOWS_READER_EXE})
