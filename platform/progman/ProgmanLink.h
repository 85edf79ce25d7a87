#pragma once
// The link to the program-group service that the installer uses: the freedesktop one, or what a
// test installed.
#include "ProgmanLinkInterface.h"

#include <functional>
#include <memory>

using TProgmanLinkFactory = std::function<std::unique_ptr<IProgmanLink>()>;

// A new link: the freedesktop one (TXdgProgmanLink) unless tests installed a factory.
std::unique_ptr<IProgmanLink> CreateProgmanLink();
// Installs the factory CreateProgmanLink uses; an empty one goes back to the freedesktop link.
void SetProgmanLinkFactory(TProgmanLinkFactory factory);
