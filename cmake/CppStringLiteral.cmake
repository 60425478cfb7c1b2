# agent_cpp_string_literal(<out-var> <value>): the value as a C++ string literal, quotes included,
# that holds exactly the value's bytes. Printable ASCII stays as it is, but for the double quote,
# the backslash and the question mark (two of which would start a trigraph); every other byte
# becomes a three-digit octal escape, which no following character can extend.
function(agent_cpp_string_literal out value)
    string(HEX "${value}" hex)
    string(LENGTH "${hex}" length)
    set(literal "\"")
    set(at 0)
    while(at LESS length)
        string(SUBSTRING "${hex}" ${at} 2 pair)
        math(EXPR byte "0x${pair}")
        if(byte GREATER_EQUAL 32 AND byte LESS 127 AND NOT byte EQUAL 34 AND NOT byte EQUAL 63
           AND NOT byte EQUAL 92)
            string(ASCII ${byte} character)
            string(APPEND literal "${character}")
        else()
            math(EXPR high "${byte} / 64")
            math(EXPR middle "(${byte} / 8) % 8")
            math(EXPR low "${byte} % 8")
            string(APPEND literal "\\${high}${middle}${low}")
        endif()
        math(EXPR at "${at} + 2")
    endwhile()
    string(APPEND literal "\"")
    set(${out} "${literal}" PARENT_SCOPE)
endfunction()

# agent_require_port(<value> <name>): stops the configuration unless the value is a TCP port.
function(agent_require_port value name)
    if(NOT "${value}" MATCHES "^[0-9]+$" OR "${value}" GREATER 65535 OR "${value}" EQUAL 0)
        message(FATAL_ERROR "${name} must be a TCP port number (1 to 65535), not '${value}'")
    endif()
endfunction()
