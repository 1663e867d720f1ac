# How libraries and programs are declared. Sources are found by folder, so a new file needs no entry anywhere.

set(TARVO_CORE_HEADERS
    <algorithm> <array> <atomic> <cmath> <functional> <map> <memory> <optional> <set> <tuple> <utility> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList>
    <QMap> <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QVariant>)
set(TARVO_WIDGET_HEADERS
    <QAbstractButton> <QApplication> <QBoxLayout> <QDialog> <QFrame> <QGridLayout> <QKeyEvent> <QLabel> <QLineEdit>
    <QPainter> <QPushButton> <QScrollArea> <QWidget>)

# The file that a precompiled header is built beside.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/Empty.cpp CONTENT "// Nothing.\n")

# tarvo_precompile(name HEADERS ... LINK ... [OPTIONS ...]): a precompiled header that many targets share.
function(tarvo_precompile name)
    cmake_parse_arguments(ARG "" "" "HEADERS;LINK;OPTIONS" ${ARGN})
    add_library(pch-${name} OBJECT EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/Empty.cpp)
    target_precompile_headers(pch-${name} PRIVATE ${ARG_HEADERS})
    target_link_libraries(pch-${name} PUBLIC ${ARG_LINK})
    target_compile_options(pch-${name} PRIVATE ${ARG_OPTIONS})
    set_target_properties(pch-${name} PROPERTIES TARVO_OPTIONS "${ARG_OPTIONS}" TARVO_LINK "${ARG_LINK}")
endfunction()

function(tarvo_use_precompiled target name)
    get_target_property(options pch-${name} TARVO_OPTIONS)
    get_target_property(link pch-${name} TARVO_LINK)
    target_precompile_headers(${target} REUSE_FROM pch-${name})
    target_compile_options(${target} PRIVATE ${options})
    target_link_libraries(${target} PRIVATE ${link})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
endfunction()

# Code that loops over rows and bytes ("fast") is optimised in every build. The rest mostly waits for the database or
# for a finger, and is optimised by the release preset only, which keeps everyday builds short.
tarvo_precompile(core HEADERS ${TARVO_CORE_HEADERS} LINK Qt6::Core)
tarvo_precompile(fast-core HEADERS ${TARVO_CORE_HEADERS} LINK Qt6::Core OPTIONS -O2)
tarvo_precompile(widgets HEADERS ${TARVO_CORE_HEADERS} ${TARVO_WIDGET_HEADERS} LINK Qt6::Widgets)
tarvo_precompile(fast-widgets HEADERS ${TARVO_CORE_HEADERS} ${TARVO_WIDGET_HEADERS} LINK Qt6::Widgets OPTIONS -O2)

# The sources below FOLDERS (default: the current one), less those whose path matches EXCLUDE.
function(tarvo_sources result folders exclude)
    if(NOT folders)
        set(folders .)
    endif()
    set(sources)
    foreach(folder IN LISTS folders)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
             ${folder}/*.cpp ${folder}/*.h ${folder}/*.qrc)
        list(APPEND sources ${found})
    endforeach()
    if(exclude)
        list(FILTER sources EXCLUDE REGEX ${exclude})
    endif()
    set(${result} ${sources} ${CMAKE_BINARY_DIR}/Empty.cpp PARENT_SCOPE)
endfunction()

# tarvo_library(name [FOLDERS ...] [EXCLUDE regex] [PCH name] [MOC] [LINK ...] [PRIVATE ...])
function(tarvo_library name)
    cmake_parse_arguments(ARG "MOC" "PCH;EXCLUDE" "FOLDERS;LINK;PRIVATE" ${ARGN})
    tarvo_sources(sources "${ARG_FOLDERS}" "${ARG_EXCLUDE}")
    add_library(${name} SHARED ${sources})
    set_target_properties(${name} PROPERTIES OUTPUT_NAME tarvo-${name})
    tarvo_finish_target(${name})
endfunction()

# tarvo_program(name ...): the same arguments, for a program in bin/.
function(tarvo_program name)
    cmake_parse_arguments(ARG "MOC" "PCH;EXCLUDE" "FOLDERS;LINK;PRIVATE" ${ARGN})
    tarvo_sources(sources "${ARG_FOLDERS}" "${ARG_EXCLUDE}")
    add_executable(${name} ${sources} ${TARVO_TSAN_SOURCES})
    tarvo_finish_target(${name})
endfunction()

# tarvo_module(name FILE "Name.dll" ...): the same arguments, for a library that is loaded by that name from bin/.
function(tarvo_module name)
    cmake_parse_arguments(ARG "MOC" "PCH;EXCLUDE;FILE" "FOLDERS;LINK;PRIVATE" ${ARGN})
    tarvo_sources(sources "${ARG_FOLDERS}" "${ARG_EXCLUDE}")
    add_library(${name} MODULE ${sources})
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${ARG_FILE}
                          LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    tarvo_finish_target(${name})
endfunction()

macro(tarvo_finish_target name)
    if(NOT ARG_PCH)
        set(ARG_PCH core)
    endif()
    tarvo_use_precompiled(${name} ${ARG_PCH})
    target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE ${ARG_PRIVATE})
    set_target_properties(${name} PROPERTIES AUTOMOC ${ARG_MOC} AUTORCC ${ARG_MOC})
    if(ARG_MOC)
        # Without this, moc does not notice a header that was added to the folder.
        file(CONFIGURE OUTPUT ${name}.sources CONTENT "${sources}")
        set_target_properties(${name} PROPERTIES AUTOGEN_TARGET_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${name}.sources)
    endif()
endmacro()
