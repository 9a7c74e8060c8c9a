#pragma once

#include "platform/ads/AdNetworkSimulator.h"

namespace rv::adnet::detail {

/// The running engine's simulator when it already exists and is not going away; never makes one.
/// What clean-up paths use (a banner's destructor may run while the engine is tearing down).
AdNetworkSimulator* ExistingSimulator();

}  // namespace rv::adnet::detail
