#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine::services {

/// Replaces the file at `path` with `bytes` so that a crash leaves either the old or the new file, never
/// a half-written one: writes "<path>.tmp", flushes it to disk, then renames it over `path`. False (and
/// the old file untouched) when any step fails; the caller logs.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

/// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

/// Moves an unreadable file aside as "<path>.unreadable" (a number is added when that exists), so it is
/// kept for inspection and never overwritten. Answers the new path, empty when the move failed.
std::string MoveAside(const std::string& path);

}  // namespace engine::services
