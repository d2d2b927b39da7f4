#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine::tween {

/// Identifier that groups tweens for Kill / Complete: a text or a number (the two never match each
/// other, so 7 and "7" are different ids). A default-made id is "none" and matches nothing.
/// Copies are cheap (the text is shared and the hash kept), since every tween given an id keeps one.
class TweenId {
public:
    TweenId() = default;
    TweenId(std::int64_t number) : _kind(Kind::Number), _number(number), _hash(std::hash<std::int64_t>{}(number)) {}
    TweenId(int number) : TweenId(static_cast<std::int64_t>(number)) {}
    TweenId(std::string text)
        : _kind(Kind::Text),
          _text(std::make_shared<const std::string>(std::move(text))),
          _hash(std::hash<std::string>{}(*_text)) {}
    TweenId(std::string_view text) : TweenId(std::string(text)) {}
    TweenId(const char* text) : TweenId(std::string(text)) {}

    bool IsNone() const { return _kind == Kind::None; }
    bool operator==(const TweenId& o) const {
        if (_kind != o._kind || _kind == Kind::None || _hash != o._hash) return false;
        return _kind == Kind::Number ? _number == o._number : (_text == o._text || *_text == *o._text);
    }

    /// Equal ids hash alike (for look-up tables).
    std::size_t Hash() const { return _hash; }

private:
    enum class Kind { None, Number, Text };
    Kind _kind = Kind::None;
    std::int64_t _number = 0;
    std::shared_ptr<const std::string> _text;
    std::size_t _hash = 0;
};

}  // namespace engine::tween
