#pragma once
#include <functional>

namespace Managers {

/// Listener of a named event: Callback<> without payload, Callback<int> (float, bool, std::string) with one.
template <class... A>
using Callback = std::function<void(A...)>;

}  // namespace Managers
