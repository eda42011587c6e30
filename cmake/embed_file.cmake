# Writes OUT: the bytes of IN as a std::string_view NS::IDENT.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" len)
math(EXPR size "${len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUT} "#include <string_view>\nnamespace ${NS} {\nstatic const char data[] = {${bytes} 0};\nextern const std::string_view ${IDENT};\nconst std::string_view ${IDENT}(data, ${size});\n}\n")
