#include "game/core/string_record_format.h"

#include <cstdint>

namespace Helpers::StringRecordFormat {

namespace {

constexpr unsigned char kHeaderRecord = 0x00;
constexpr unsigned char kStringRecord = 0x06;
constexpr unsigned char kEndRecord = 0x0B;

void PutInt32(std::string& out, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

std::int32_t GetInt32(std::string_view b, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

}  // namespace

std::string Encode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 32);
    out.push_back(static_cast<char>(kHeaderRecord));
    PutInt32(out, 1);   // root id
    PutInt32(out, -1);  // header id
    PutInt32(out, 1);   // major version
    PutInt32(out, 0);   // minor version
    out.push_back(static_cast<char>(kStringRecord));
    PutInt32(out, 1);  // object id
    auto length = static_cast<std::uint32_t>(text.size());
    do {
        unsigned char group = length & 0x7F;
        length >>= 7;
        if (length) group |= 0x80;
        out.push_back(static_cast<char>(group));
    } while (length);
    out.append(text);
    out.push_back(static_cast<char>(kEndRecord));
    return out;
}

std::optional<std::string> Decode(std::string_view b) {
    // Header record (17 bytes), string record tag and id (5), at least one length byte, end record.
    if (b.size() < 24) return std::nullopt;
    if (static_cast<unsigned char>(b[0]) != kHeaderRecord || GetInt32(b, 1) != 1 || GetInt32(b, 5) != -1 ||
        GetInt32(b, 9) != 1 || GetInt32(b, 13) != 0)
        return std::nullopt;
    if (static_cast<unsigned char>(b[17]) != kStringRecord) return std::nullopt;
    std::size_t at = 22;
    std::uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
        if (shift > 28 || at >= b.size()) return std::nullopt;  // at most five groups
        auto group = static_cast<unsigned char>(b[at++]);
        length |= static_cast<std::uint64_t>(group & 0x7F) << shift;
        if (!(group & 0x80)) break;
    }
    if (length > 0x7FFFFFFF || b.size() - at != length + 1) return std::nullopt;
    if (static_cast<unsigned char>(b.back()) != kEndRecord) return std::nullopt;
    return std::string(b.substr(at, length));
}

}  // namespace Helpers::StringRecordFormat
