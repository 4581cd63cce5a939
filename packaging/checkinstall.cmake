# Installs the build into a fresh prefix and checks what arrives there.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()

set(expected
    bin/Zendrilo bin/zendrilo bin/zendrilo-cli bin/zendrilo-thumbnailer
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/man/man1/zendrilo-cli.1 share/man/man1/zendrilo-thumbnailer.1
    share/man/man1/Zendrilo.1 share/man/man1/zendrilo.1
    share/thumbnailers/zendrilo.thumbnailer
    share/zendrilo/hilfe/hilfe.html
    share/icons/hicolor/scalable/apps/${APP_ID}.svg)
foreach(side 16 32 48 64 128 256)
    list(APPEND expected share/icons/hicolor/${side}x${side}/apps/${APP_ID}.png)
endforeach()
foreach(file ${expected})
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "missing after install: ${file}")
    endif()
endforeach()

# Every picture the help document names is installed with it.
file(READ ${PREFIX}/share/zendrilo/hilfe/hilfe.html help)
string(REGEX MATCHALL "src=\"[^\"]+\"" pictures "${help}")
if(NOT pictures)
    message(FATAL_ERROR "the help document names no pictures")
endif()
foreach(picture ${pictures})
    string(REGEX REPLACE "^src=\"(.*)\"$" "\\1" picture "${picture}")
    if(NOT EXISTS ${PREFIX}/share/zendrilo/hilfe/${picture})
        message(FATAL_ERROR "help picture not installed: ${picture}")
    endif()
endforeach()

# And nothing in its picture folder that the document doesn't show.
file(GLOB installed RELATIVE ${PREFIX}/share/zendrilo/hilfe ${PREFIX}/share/zendrilo/hilfe/bilder/*)
foreach(picture ${installed})
    if(NOT help MATCHES "src=\"${picture}\"")
        message(FATAL_ERROR "help picture installed but not shown: ${picture}")
    endif()
endforeach()

# Runs a validator on an installed file when the validator is installed.
function(validate tool file)
    find_program(program ${tool} NO_CACHE)
    if(NOT program)
        message(STATUS "${tool} not installed: ${file} not validated")
        return()
    endif()
    execute_process(COMMAND ${program} ${ARGN} ${PREFIX}/${file} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${tool} refuses ${file}")
    endif()
endfunction()
validate(desktop-file-validate share/applications/${APP_ID}.desktop)

# "Open with" offers the program for the Windows files it reads, and hands
# it the chosen files; ordinary pictures are not among them.
file(STRINGS ${PREFIX}/share/applications/${APP_ID}.desktop entry)
list(FIND entry "Exec=Zendrilo %F" exec)
if(exec LESS 0)
    message(FATAL_ERROR "the desktop entry does not pass files on: ${entry}")
endif()
list(FILTER entry INCLUDE REGEX "^MimeType=")
foreach(type application/x-ms-dos-executable image/vnd.microsoft.icon image/x-win-bitmap
             application/x-navi-animation)
    if(NOT entry MATCHES "[=;]${type};")
        message(FATAL_ERROR "the desktop entry lacks ${type}: ${entry}")
    endif()
endforeach()
if(entry MATCHES "image/(png|jpeg|gif|bmp)")
    message(FATAL_ERROR "the desktop entry offers itself for pictures: ${entry}")
endif()
validate(appstreamcli share/metainfo/${APP_ID}.metainfo.xml validate --no-net)

# The thumbnailer entry runs the zendrilo-thumbnailer of this prefix.
file(READ ${PREFIX}/share/thumbnailers/zendrilo.thumbnailer thumbnailer)
string(FIND "${thumbnailer}" "\nExec=${PREFIX}/bin/zendrilo-thumbnailer -s %s %i %o\n" at)
if(at EQUAL -1)
    message(FATAL_ERROR "thumbnailer entry does not run ${PREFIX}/bin/zendrilo-thumbnailer:\n${thumbnailer}")
endif()

execute_process(COMMAND ${PREFIX}/bin/zendrilo-cli --version OUTPUT_VARIABLE version
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version MATCHES "2\\.0")
    message(FATAL_ERROR "installed zendrilo-cli --version failed: ${version}")
endif()
message(STATUS "installed and checked in ${PREFIX}")
