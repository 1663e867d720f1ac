# Turns database/company/options.tsv into the procedure that returns the option row, the fields that hold it and the code
# that reads it, so that the three cannot disagree. They are written while configuring, and only when they change.

function(generate_options list output)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})

    # For each kind: the field's type, its reader (OptionRow.cpp) and the column's SQL type.
    set(kind_flag bool Flag char)
    set(kind_inverted bool InvertedFlag char)
    set(kind_integer int Integer signed)
    set(kind_decimal Extended Decimal "decimal(28,10)")
    set(kind_double double Double "decimal(28,10)")
    set(kind_text QString Text char)
    set(kind_time DateTime Time time)

    file(STRINGS ${list} rows REGEX "^[^#]" ENCODING UTF-8)
    foreach(row IN LISTS rows)
        if(NOT row MATCHES "^([^\t]+)\t([^\t]+)\t([^\t]+)\t([^\t]+)\t([^\t]+)\t?(.*)$")
            message(FATAL_ERROR "${list}: cannot read the row \"${row}\"")
        endif()
        set(column ${CMAKE_MATCH_1})
        set(field ${CMAKE_MATCH_2})
        set(kind ${CMAKE_MATCH_3})
        set(table ${CMAKE_MATCH_4})
        set(key ${CMAKE_MATCH_5})
        string(REPLACE "'" "''" default "${CMAKE_MATCH_6}")
        list(GET kind_${kind} 0 type)
        list(GET kind_${kind} 1 reader)
        list(GET kind_${kind} 2 sql_type)

        if(NOT field MATCHES "\\.")
            string(APPEND FIELDS "    ${type} ${field}{};\n")
        endif()
        string(APPEND READS "    {\"${column}\", [](OptionColumns& o, const DbValue& value) { o.${field} = ${reader}(value); }},\n")

        set(stored "max(if(home = '${table}' and OP_Var = '${key}', OP_Value, null))")
        if(table STREQUAL "computed")
            set(value ${key})
        elseif(sql_type STREQUAL "char")
            set(value "ifnull(${stored}, '${default}')")
        else()
            set(value "cast(ifnull(nullif(${stored}, ''), '${default}') as ${sql_type})")
        endif()
        list(APPEND columns "${value} as ${column}")
    endforeach()
    list(JOIN columns ",\n        " COLUMNS)

    set(templates ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/options)
    configure_file(${templates}/OptionColumns.h.in ${output}/session/options/OptionColumns.h @ONLY)
    configure_file(${templates}/OptionColumns.inc.in ${output}/session/options/OptionColumns.inc @ONLY)
    configure_file(${templates}/acc_getoptions.sql.in ${output}/database/acc_getoptions.sql @ONLY)
endfunction()

generate_options(${PROJECT_SOURCE_DIR}/database/company/options.tsv ${PROJECT_BINARY_DIR}/generated)
