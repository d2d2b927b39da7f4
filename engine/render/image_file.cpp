/*
 * Decodes image files to RGBA8 and writes RGBA8 pixels as PNG. Both readers share one decoder that
 * reports failure as an empty vector: the texture loader then logs the reason and substitutes a
 * fallback, while the plain reader hands the empty result on. Textures get their bottom row first,
 * plain reads their top row first.
 */
#include "engine/render/image_file.h"

#include <cstring>

// The codecs are compiled here, static, so a copy in another module can never clash with this one.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/log.h"

namespace engine::render {

namespace {
std::vector<std::uint8_t> Decode(const std::string& path, int& w, int& h, bool bottomUp, std::string& why) {
    w = h = 0;
    int channels = 0;
    // This setting outlives the call on its thread, so it is set both ways each time; otherwise a
    // texture load would leave the next plain read flipped.
    stbi_set_flip_vertically_on_load_thread(bottomUp ? 1 : 0);
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        why = reason ? reason : "unknown error";
        w = h = 0;
        return {};
    }
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    std::memcpy(px.data(), data, px.size());
    stbi_image_free(data);
    return px;
}
}  // namespace

std::shared_ptr<Texture> LoadTextureFile(const std::string& fullPath) {
    int w, h;
    std::string why;
    auto px = Decode(fullPath, w, h, true, why);
    if (px.empty()) {
        Log::Warning("Texture file \"" + fullPath + "\" could not be read (" + why +
                     "); using the magenta missing-texture fallback");
        return Texture::Missing();
    }
    return std::make_shared<Texture>(w, h, std::move(px), fullPath);
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, bool bottomUp) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // The sign tests run first, so a negative width, whose stride wraps to a huge value, never
    // reaches the size comparison. Surplus bytes are accepted and ignored.
    if (width <= 0 || height <= 0 || rgba.size() < stride * static_cast<std::size_t>(height)) {
        Log::Error("Screenshot \"" + path + "\": no pixels to write");
        return false;
    }
    std::vector<std::uint8_t> rows;
    const std::uint8_t* data = rgba.data();
    if (bottomUp) {
        rows.resize(stride * static_cast<std::size_t>(height));
        // PNG rows run top to bottom: with height 3, output rows 0, 1, 2 come from input rows 2,
        // 1, 0.
        for (int y = 0; y < height; ++y)
            std::memcpy(rows.data() + stride * y, rgba.data() + stride * (height - 1 - y), stride);
        data = rows.data();
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, data, static_cast<int>(stride))) {
        Log::Error("Screenshot \"" + path + "\" could not be written");
        return false;
    }
    return true;
}

// On failure the size is 0 by 0 and the reason is dropped without a log line.
std::vector<std::uint8_t> ReadImageFile(const std::string& path, int& width, int& height) {
    std::string why;
    return Decode(path, width, height, false, why);
}

}  // namespace engine::render
