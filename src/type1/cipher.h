#pragma once
// The published Type 1 encryption, used for the eexec part (key 55665) and
// for every charstring and Subr (key 4330). For each byte with the running
// 16-bit key r: plain = cipher XOR (r >> 8); r = (cipher + r) * 52845 + 22719.

#include <cstdint>
#include <span>

namespace morvane {

constexpr uint16_t kType1EexecKey = 55665;
constexpr uint16_t kType1CharStringKey = 4330;
constexpr uint16_t kType1CipherC1 = 52845;
constexpr uint16_t kType1CipherC2 = 22719;

// In place; the key is left advanced for the bytes that follow.
inline void Type1Decrypt(std::span<uint8_t> bytes, uint16_t& key)
{
    uint16_t r = key;
    for (uint8_t& b : bytes) {
        const uint8_t cipher = b;
        b = static_cast<uint8_t>(cipher ^ (r >> 8));
        r = static_cast<uint16_t>((static_cast<uint32_t>(cipher) + r) * kType1CipherC1 + kType1CipherC2);
    }
    key = r;
}

inline void Type1Encrypt(std::span<uint8_t> bytes, uint16_t& key)
{
    uint16_t r = key;
    for (uint8_t& b : bytes) {
        const auto cipher = static_cast<uint8_t>(b ^ (r >> 8));
        b = cipher;
        r = static_cast<uint16_t>((static_cast<uint32_t>(cipher) + r) * kType1CipherC1 + kType1CipherC2);
    }
    key = r;
}

}  // namespace morvane
