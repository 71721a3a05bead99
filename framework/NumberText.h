#pragma once
// Floating-point numbers as stored forms write them: the shortest decimal text that
// reads back to the same double ("0.1", "1e-04", "1e+20", "123456789"), fixed or with
// an exponent, whichever is shorter (fixed on a tie); and reading such text back,
// correctly rounded. The same text and values on every build and in every locale.
#include <string>
#include <string_view>

// Text of a finite double.
std::string FloatToText(double value);
// Reads a decimal number (optional '-', digits, optionally '.' and digits, optional
// exponent) filling the whole text. False when the text is not such a number or its
// value does not fit a double (overflow, or a non-zero number that rounds to zero).
bool TextToFloat(std::string_view text, double& value);
