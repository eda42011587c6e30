// The text form of a field value, one function per kind of stored value, and the UTF-16 to
// UTF-8 conversion of Jet text.
#pragma once

#include <cstdint>
#include <string>

namespace db::detail {

std::string IntegerText(std::int64_t value);      // Byte, Integer, Long Integer: "%d"
std::string SingleText(float value);              // "%.4f"
std::string DoubleText(double value);             // Double and Decimal: "%.8f"
std::string CurrencyText(std::int64_t tenThousandths);  // 12.5, 1234.5678, -3
std::string DateText(double days);                // "%Y-%m-%d %H:%M:%S", days since 1899-12-30
std::string BoolText(bool value);                 // "TRUE" / "FALSE"
inline const char* BlobText() { return "[BLOB]"; }
inline const char* UnknownText() { return "UN_KNOW"; }

// Jet 4 text bytes (UTF-16LE, or the compressed form that starts with FF FE) as UTF-8.
void AppendJetText(const std::uint8_t* bytes, std::size_t size, std::string& out);
// UTF-16LE code units as UTF-8; a lone surrogate becomes U+FFFD.
void AppendUtf16(const std::uint16_t* units, std::size_t count, std::string& out);

// The decimal value stored in a Jet 4 Decimal field (17 bytes: sign, then four 32-bit words
// from the most significant), as a double.
double DecimalToDouble(const std::uint8_t* bytes, int scale);

}  // namespace db::detail
