#include "game/audio/coin_chain.h"

#include <algorithm>

namespace Vortanix::Audio {

float CoinChain::Next(double now) {
    _length = now - _last <= _chainSeconds ? _length + 1 : 0;
    _last = now;
    return std::min(_maxPitch, 1 + _step * static_cast<float>(_length));
}

}  // namespace Vortanix::Audio
