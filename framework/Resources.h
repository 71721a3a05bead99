#pragma once
// Text resources compiled into the program: stored forms and other texts, found by
// name (letter case ignored). A CMake target embeds them with
// vantir_embed_resources(target NAME file ...) from cmake/EmbedResource.cmake; the
// generated source registers each one before main runs. A form's resource is
// named after its class ("TMainForm").
#include <optional>
#include <string>
#include <string_view>

// Registers text under name, replacing an earlier one of that name. The text must
// outlive the program (the generated sources hand in static data).
void RegisterResourceText(const std::string& name, std::string_view text);
// The text registered under name; nullopt when there is none.
std::optional<std::string_view> FindResourceText(const std::string& name);
