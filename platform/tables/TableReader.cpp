#include "TableReader.h"

TTableReader::~TTableReader() = default;

std::string_view TTableReader::FieldView(int field, std::string& scratch) {
    FieldText(field, scratch);
    return scratch;
}
