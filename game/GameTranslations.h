#pragma once
// The game's own texts in English (its stored forms' captions, the name prompt, the
// ranking window, the heads-up texts, the replay's caption notes, its messages), for
// the text catalogue of platform/base/TextCatalogue.h.
#include <span>

#include <vantir/platform/base/TextCatalogue.h>

std::span<const TTranslation> GameTranslations();
// Enters them into the catalogue; once is enough, more is harmless.
void AddGameTranslations();
