#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

/// Result of reading one JSON file: the value, or an error text that names the JSON path of the fault.
struct JsonFileResult {
    bool ok = false;
    nlohmann::json value;
    std::string path;   ///< JSON path of the fault ("/objects/2/components"), "/" for the whole file
    std::string error;  ///< what went wrong ("file not found", "syntax error at line 3, column 7: ...")
};

/// Reads and parses a JSON file. A syntax error reports the JSON path of the value being read when the
/// parser stopped, so a broken scene names the object it broke in.
JsonFileResult ReadJsonFile(const std::string& fullPath);

}  // namespace engine
