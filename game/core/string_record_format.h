#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Helpers::StringRecordFormat {

/// One text wrapped as a small binary record stream: a stream header record (0x00, root id 1, header
/// id -1, version 1.0, each int32 little-endian), a string record (0x06, object id 1, the byte length
/// in 7-bit groups, least significant first, high bit on every group but the last, then the UTF-8
/// bytes) and the end record (0x0B).
std::string Encode(std::string_view text);

/// The text of a stream written by Encode; nothing when the bytes are not exactly such a stream.
std::optional<std::string> Decode(std::string_view bytes);

}  // namespace Helpers::StringRecordFormat
