#include "engine/assets/json_file.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <fmt/format.h>

namespace engine {
namespace {

// Follows the parser's position as JSON path frames, without building values; used only after a
// parse has failed, to say where.
class PathTracker : public nlohmann::json_sax<nlohmann::json> {
public:
    std::string Path() const {
        std::string p;
        for (const Frame& f : _frames) {
            if (f.array) {
                if (f.count > 0) p += "/" + std::to_string(f.count - 1);
            } else if (!f.key.empty()) {
                p += "/" + f.key;
            }
        }
        return p.empty() ? "/" : p;
    }

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        Value();
        _frames.push_back({false, 0, {}});
        return true;
    }
    bool key(string_t& k) override {
        if (!_frames.empty()) _frames.back().key = k;
        return true;
    }
    bool end_object() override {
        if (!_frames.empty()) _frames.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        Value();
        _frames.push_back({true, 0, {}});
        return true;
    }
    bool end_array() override {
        if (!_frames.empty()) _frames.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        _errorByte = position;
        return false;
    }
    /// Where the parser stopped (1-based byte), once it failed.
    std::size_t ErrorByte() const { return _errorByte; }

private:
    struct Frame {
        bool array;
        std::size_t count;
        std::string key;
    };
    bool Value() {
        if (!_frames.empty() && _frames.back().array) ++_frames.back().count;
        return true;
    }
    std::vector<Frame> _frames;
    std::size_t _errorByte = 0;
};

// nlohmann's texts start with "[json.exception.<kind>.<id>] " and parse errors repeat the place.
std::string Explanation(const nlohmann::json::exception& e) {
    std::string what = e.what();
    if (auto colon = what.rfind(": "); colon != std::string::npos) return what.substr(colon + 2);
    if (auto bracket = what.find("] "); bracket != std::string::npos) return what.substr(bracket + 2);
    return what;
}

std::string LineAndColumn(const std::string& text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return fmt::format("line {}, column {}", line, column);
}

}  // namespace

JsonFileResult ReadJsonFile(const std::string& fullPath) {
    JsonFileResult r;
    r.path = "/";
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        r.error = "file not found";
        return r;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    try {
        r.value = nlohmann::json::parse(text);
        r.ok = true;
    } catch (const nlohmann::json::exception& e) {
        // A syntax error, or a number too large for a double (1e400): either way the parser names no
        // path, so a second pass that builds nothing follows it to where it stopped.
        PathTracker tracker;
        nlohmann::json::sax_parse(text, &tracker);
        r.path = tracker.Path();
        if (const auto* syntax = dynamic_cast<const nlohmann::json::parse_error*>(&e))
            r.error = "syntax error at " + LineAndColumn(text, syntax->byte) + ": " + Explanation(e);
        else
            r.error = "number out of range at " + LineAndColumn(text, tracker.ErrorByte()) + ": " + Explanation(e);
    }
    return r;
}

}  // namespace engine
