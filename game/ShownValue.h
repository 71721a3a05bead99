#pragma once
// Values the user gave (an option's value, an environment variable, a file's name or
// words) as the program's messages quote them.
#include <string>

// The value with its control bytes as \xNN (those of UTF-8's control range U+0080 to
// U+009F as both bytes), so that it can neither cut the message short nor retitle,
// clear or otherwise drive the terminal the message is printed on.
std::string ShownValue(const std::string& value);
