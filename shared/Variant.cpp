#include "Variant.h"

namespace {
TVariant currentVariant = TVariant::Converter;
}

TVariant CurrentVariant() {
    return currentVariant;
}

void SetVariant(TVariant variant) {
    currentVariant = variant;
}
