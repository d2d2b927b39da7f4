#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace engine::render {

/// Reads a PNG (or another format stb_image knows) into a texture, rows bottom to top. A missing or
/// unreadable file logs a warning naming the file and answers Texture::Missing(), so the game goes on.
std::shared_ptr<Texture> LoadTextureFile(const std::string& fullPath);

/// Writes RGBA8 pixels as a PNG. `bottomUp`: rows are stored bottom to top (GL read-back order) and
/// are flipped so the file reads top to bottom. False after an error line naming the file.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, bool bottomUp);

/// Reads an image file as RGBA8, rows top to bottom. Empty (and 0 x 0) when it cannot be read.
std::vector<std::uint8_t> ReadImageFile(const std::string& path, int& width, int& height);

}  // namespace engine::render
