// Pieces of the Jet 4 writer shared with its command and tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jet {
namespace detail {

// UTF-8 to UCS-2 little-endian (characters beyond U+FFFF as surrogate pairs); throws
// std::runtime_error on invalid UTF-8.
std::vector<std::uint8_t> Utf16Bytes(const std::string& utf8);
bool ValidUtf8(const std::string& text);

// XORs data with the RC4 keystream of key (applying it twice gives the data back).
void Rc4(const std::uint8_t* key, std::size_t key_len, std::uint8_t* data, std::size_t len);

// Page 0 bytes 0x18..0x97 are stored XORed with the RC4 keystream of the key C7 DA 39 6B
// (applying it again unmasks them).
void MaskHeader(std::uint8_t* page0);

// The 40 password bytes at 0x42 of the unmasked header: the password as UCS-2LE, zero-padded to
// 20 characters, byte i XORed with byte (i % 4) of the little-endian int32 (int)creation_date,
// where creation_date is the double at 0x72 of the unmasked header. No password: all 40 bytes
// are the mask itself.
void EncodeHeaderPassword(const std::string& password, std::uint8_t* out40, double creation_date);

}  // namespace detail

namespace testing {
// Makes every table's usage map the indirect kind (0x05 pages) that large tables need.
extern bool force_indirect_usage_maps;
}  // namespace testing

}  // namespace jet
