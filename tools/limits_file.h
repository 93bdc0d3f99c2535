// Limits of `check` from a JSON file, so that a station keeps them with its test plan and a record
// shows which limits judged it (the file's path and SHA-256). Unknown keys are refused: they are
// usually misspelt ones, and a limit that is silently not applied passes units it should fail.
#ifndef QUENTAR_TOOLS_LIMITS_FILE_H
#define QUENTAR_TOOLS_LIMITS_FILE_H

#include <cstdint>
#include <string>

#include "verdict.h"

namespace station {

// The largest difference between the antennas that may be asked for, on the command line or in a file.
constexpr std::int64_t MaxImbalanceDb = 1000;
// A limits file is a few lines; anything far larger is not one.
constexpr std::size_t LimitsFileCapacity = 64 * 1024;

struct LimitsFile {
    std::string path;
    std::string sha256;
};

// Reads the file into `limits` (only the values it gives). Otherwise `error` names the file, the
// place (a JSON pointer, or line and column for a syntax error) and the reason.
bool ReadLimitsFile(const std::string &path, Limits *limits, LimitsFile *file, std::string *error);

// Limits that no reading could pass: a minimum above a maximum, an empty plausible window.
bool ConsistentLimits(const Limits &limits, std::string *error);

} // namespace station

#endif
