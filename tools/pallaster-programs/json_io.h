// The program list as JSON, for export and import.
//
//   {"format": "pallaster-programs", "version": 1,
//    "groups": [{"title": "Main", "flags": 0,
//                "programs": [{"title": "Editor", "type": 3, "flags": 0,
//                              "executable": "/usr/bin/editor", "parameters": "%",
//                              "position": {"flags": 0, "height": 0, "width": 0, "y": 0, "x": 0,
//                                           "iconX": 0, "iconY": 0}}]}]}
//
// A text that is absent is left out; a text that is not valid UTF-8 (a code-page text) is written
// as {"hex": "..."} so that it comes back byte for byte. The unused bytes of a position are
// written as "unused" in hex only when they are not all zero.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "programs/programs.h"

namespace programs_tool {

nlohmann::ordered_json ToJson(const std::vector<programs::GroupContent>& groups);
// The parts of that document: one group with its programs, one program, one text.
nlohmann::ordered_json GroupJson(const programs::GroupContent& group);
nlohmann::ordered_json ProgramJson(const programs::ProgramDefinition& program);
nlohmann::ordered_json TextJson(const std::string& text);

// Strict: unknown members, wrong types and out-of-range numbers are errors, named in *error with
// where they were found.
std::optional<std::vector<programs::GroupContent>> FromJson(const nlohmann::ordered_json& doc, std::string* error);

}  // namespace programs_tool
