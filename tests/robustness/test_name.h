#pragma once

#include <cctype>
#include <string>

// A row's description as a test name: its letters and digits.
inline std::string TestNameOf(const std::string& description) {
    std::string name;
    for (const char c : description) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        }
    }
    return name;
}
