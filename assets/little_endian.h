#pragma once

#include <cstdint>
#include <vector>

// Windows file headers store every multi-byte field least significant byte first.

inline void append_u8(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

inline void append_u16(std::vector<std::uint8_t>& out, unsigned value) {
    append_u8(out, value);
    append_u8(out, value >> 8);
}

inline void append_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    append_u16(out, value & 0xFFFF);
    append_u16(out, value >> 16);
}
