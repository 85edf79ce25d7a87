#pragma once
// The program variant for one scope of a test: set on construction, the one before restored at
// the end of the scope, also when a failed check leaves the test function early.
#include "Variant.h"

class TVariantScope {
public:
    explicit TVariantScope(TVariant variant) : previous_(CurrentVariant()) { SetVariant(variant); }
    ~TVariantScope() { SetVariant(previous_); }
    TVariantScope(const TVariantScope&) = delete;
    TVariantScope& operator=(const TVariantScope&) = delete;

private:
    TVariant previous_;
};
