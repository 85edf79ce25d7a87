/*
 * Asks the stored factory for a link when one is set, else makes a TXdgProgmanLink; both functions
 * share one static slot.
 */
#include "ProgmanLink.h"

#include "XdgProgmanLink.h"

namespace {
TProgmanLinkFactory& factory() {
    static TProgmanLinkFactory instance;
    return instance;
}
} // namespace

std::unique_ptr<IProgmanLink> CreateProgmanLink() {
    if (factory())
        return factory()();
    return std::make_unique<TXdgProgmanLink>();
}

void SetProgmanLinkFactory(TProgmanLinkFactory f) {
    factory() = std::move(f);
}
