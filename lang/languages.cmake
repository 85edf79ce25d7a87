# Reads lang/languages.txt: LANGUAGE_NUMBERS (in the list's order) and, for each number N,
# LANGUAGE_CODE_N and LANGUAGE_OWN_NAME_N (the name in the language itself, UTF-8). Included
# wherever the build lists something per language.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/languages.txt language_lines REGEX "^[0-9]"
     ENCODING UTF-8)
set(LANGUAGE_NUMBERS "")
foreach(line ${language_lines})
    string(REGEX MATCH "^([0-9][0-9][0-9]) +([A-Za-z_]+) +[^|]+\\|" _ "${line}")
    set(number "${CMAKE_MATCH_1}")
    set(code "${CMAKE_MATCH_2}")
    if(NOT number OR line MATCHES "[\"\\]")
        message(FATAL_ERROR
                "lang/languages.txt: a line is not \"NUMBER CODE NAME | OWN NAME\": ${line}")
    endif()
    list(APPEND LANGUAGE_NUMBERS ${number})
    set(LANGUAGE_CODE_${number} ${code})
    # The own name after "|" (any script: no regular expression, which reads bytes).
    string(FIND "${line}" "|" bar)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${line}" ${bar} -1 own)
    string(STRIP "${own}" LANGUAGE_OWN_NAME_${number})
endforeach()
list(GET LANGUAGE_NUMBERS 1 LANGUAGE_REFERENCE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/languages.txt)
