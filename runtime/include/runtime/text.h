// Text and number conversions of the runtime. Text is UTF-8; positions are bytes.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// Full-width forms (U+FF01..U+FF5E, and the ideographic space U+3000) to their ASCII forms.
std::string FoldFullWidth(std::string_view text);

// Folds full-width characters, skips leading blanks and reads the leading decimal number
// (sign, digits, fraction, exponent); stops at the first character that does not fit.
// A text without a leading number gives 0.
double ToNumber(std::string_view text);

// Truncates toward zero; values outside the 32-bit range give the nearer end, NaN gives 0.
int TruncateToInt(double value);

// Plain decimal: no leading zeros or blanks, a minus sign when negative.
std::string ToText(int value);

// The first count bytes; the bytes from the 1-based start (empty when start is past the end).
std::string TextLeft(std::string_view text, int count);
std::string TextMiddle(std::string_view text, int start, int count);

// How the input box reads a confirmed whole number: leading white space, one optional sign,
// then the digits up to the first other character; no digits give 0; the 32-bit range clamps.
int ParseWholeNumber(std::string_view text);

// Whether a typed (not pasted) character is taken by an input box in whole-number mode.
bool AcceptsTypedWholeNumberChar(char32_t ch);

}  // namespace rt
