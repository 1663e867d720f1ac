# Run as a script (cmake -DSOURCE=<src> -DSTAMP=<file> -P CheckLayers.cmake): fails the build when a folder of the
# business code includes a header of a folder above it (docs/architecture.md).

cmake_minimum_required(VERSION 3.25)

# folder, then the folders that it may not include.
set(rules
    "session:documents,reports,dashboard"
    "plugins:documents,find,reports,dashboard"
    "migration:dashboard"
    "catalogue:documents,reports,dashboard"
    "accounts:documents,reports,dashboard"
    "documents:reports,dashboard"
    "find:dashboard"
    "server:dashboard")
# The one place that makes the session's service objects sees them all.
set(allowed session/SessionServices.cpp)

set(faults "")
foreach(rule IN LISTS rules)
    string(REPLACE ":" ";" parts ${rule})
    list(GET parts 0 folder)
    list(GET parts 1 above)
    string(REPLACE "," "|" above ${above})
    file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.cpp)
    foreach(file IN LISTS files)
        if(file IN_LIST allowed)
            continue()
        endif()
        file(STRINGS ${SOURCE}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\./)*(${above})/")
        foreach(line IN LISTS lines)
            string(STRIP "${line}" line)
            string(APPEND faults "\n  ${file}: ${line}")
        endforeach()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "These includes point up the layers (docs/architecture.md):${faults}")
endif()
file(TOUCH ${STAMP})
