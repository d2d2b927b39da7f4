#include "game/core/array_store.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"

namespace Helpers {

namespace {

constexpr unsigned char kStringArrayTag = 3;
const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::size_t CharacterCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += IsContinuation(c) ? 0 : 1;
    return n;
}

/// Byte offset after `count` characters from `from`; npos when the text ends first.
std::size_t AdvanceCharacters(const std::string& s, std::size_t from, std::size_t count) {
    std::size_t at = from;
    for (std::size_t i = 0; i < count; ++i) {
        if (at >= s.size()) return std::string::npos;
        ++at;
        while (at < s.size() && IsContinuation(static_cast<unsigned char>(s[at]))) ++at;
    }
    return at;
}

// Whether the bytes are UTF-8 text: every lead byte followed by as many continuation bytes as it
// announces. Lengths are counted in characters, so a stray continuation byte at the start of an entry
// would be read back as part of the entry before it.
bool IsUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || s.size() - i < static_cast<std::size_t>(extra) + 1) return false;
        for (int k = 1; k <= extra; ++k)
            if (!IsContinuation(static_cast<unsigned char>(s[i + k]))) return false;
        i += 1 + extra;
    }
    return true;
}

}  // namespace

std::string ArrayStore::Base64Encode(const std::string& bytes) {
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
    }
    std::size_t rest = bytes.size() - i;
    if (rest) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> ArrayStore::Base64Decode(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '=') t.pop_back();
    if (text.size() - t.size() > 2 || t.size() % 4 == 1) return std::nullopt;
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : t) {
        const char* p = c ? std::strchr(kAlphabet, c) : nullptr;
        if (!p) return std::nullopt;
        acc = (acc << 6) | static_cast<unsigned>(p - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

bool ArrayStore::SetStringArray(engine::SettingsStore& store, const std::string& key,
                                const std::vector<std::optional<std::string>>& stringArray) {
    std::string header(1, static_cast<char>(kStringArrayTag));
    std::string entries;
    for (const auto& entry : stringArray) {
        if (!entry) {
            engine::Log::Error("Can't save null entries in the string array when setting " + key);
            return false;
        }
        if (!IsUtf8(*entry)) {
            engine::Log::Error("Strings must be UTF-8 text when setting " + key);
            return false;
        }
        std::size_t length = CharacterCount(*entry);
        if (length >= 256) {
            engine::Log::Error("Strings cannot be longer than 255 characters when setting " + key);
            return false;
        }
        header.push_back(static_cast<char>(length));
        entries += *entry;
    }
    const std::string value = Base64Encode(header) + "|" + entries;
    try {
        store.SetString(key, value);
        return store.GetString(key, "") == value;
    } catch (...) {
        return false;
    }
}

bool ArrayStore::SetStringArray(engine::SettingsStore& store, const std::string& key,
                                const std::vector<std::string>& stringArray) {
    return SetStringArray(store, key, std::vector<std::optional<std::string>>(stringArray.begin(), stringArray.end()));
}

std::vector<std::string> ArrayStore::GetStringArray(const engine::SettingsStore& store, const std::string& key) {
    if (!store.HasKey(key)) return {};
    const std::string value = store.GetString(key, "");
    const std::size_t bar = value.find('|');
    if (bar == std::string::npos || bar < 4) {
        engine::Log::Error("Corrupt preference file for " + key);
        return {};
    }
    auto header = Base64Decode(value.substr(0, bar));
    if (!header) {
        engine::Log::Error("Corrupt preference file for " + key);
        return {};
    }
    if (header->empty() || static_cast<unsigned char>((*header)[0]) != kStringArrayTag) {
        engine::Log::Error(key + " is not a string array");
        return {};
    }
    std::vector<std::string> out;
    std::size_t at = bar + 1;
    for (std::size_t i = 1; i < header->size(); ++i) {
        std::size_t end = AdvanceCharacters(value, at, static_cast<unsigned char>((*header)[i]));
        if (end == std::string::npos) {
            engine::Log::Error("Corrupt preference file for " + key);
            return {};
        }
        out.push_back(value.substr(at, end - at));
        at = end;
    }
    return out;
}

bool ArrayStore::SetStringArray(const std::string& key, const std::vector<std::string>& stringArray) {
    engine::World* w = engine::World::Current();
    return w && SetStringArray(w->Service<engine::SettingsStore>(), key, stringArray);
}

std::vector<std::string> ArrayStore::GetStringArray(const std::string& key) {
    engine::World* w = engine::World::Current();
    return w ? GetStringArray(w->Service<engine::SettingsStore>(), key) : std::vector<std::string>{};
}

}  // namespace Helpers
