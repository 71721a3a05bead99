#pragma once
// The ranking as a page for people: the top entries in Japanese and English, each
// with a link that plays its recording on the game's page.
#include <string>
#include <vector>

#include "server/RankingStore.h"

// `gamePage` is the address of the game's page; each row links to it with
// ?--replay=<the recording's address>, which is `serviceUrl` and its path.
std::string RankingPageHtml(const std::vector<TStoredResult>& entries, const std::string& gamePage,
                            const std::string& serviceUrl);

std::string HtmlEscape(const std::string& text);
// Percent-encodes everything but unreserved characters, for a query value.
std::string UrlEncode(const std::string& text);
// The address a recording is served from, relative to the server.
std::string RecordingPath(int64_t id);
