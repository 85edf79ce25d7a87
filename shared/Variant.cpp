#include "Variant.h"

namespace {
// Program-wide: chosen once by main() (tests switch it between cases).
TVariant currentVariant = TVariant::Converter;
} // namespace

TVariant CurrentVariant() {
    return currentVariant;
}

void SetVariant(TVariant variant) {
    currentVariant = variant;
}

const TVariantFlags& Variant() {
    return currentVariant == TVariant::Installer ? InstallerFlags : ConverterFlags;
}
