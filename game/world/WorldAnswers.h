#pragma once
// The world ranking service's requests and answers as both of the game's clients (the
// desktop's, game/world; the page's, game/world/page) read and write them, whatever
// carries them: the body of a result, what a status to it means, and the ranking.
#include <string>
#include <vector>

#include "game/WorldRanking.h"

// How many of the world's best the ranking window shows.
constexpr int kWorldTopCount = 10;

// The request for the best `count` entries, under the service's address.
std::string WorldTopPath(int count);
constexpr const char* kWorldResultsPath = "/api/v1/results";

// The body of POST /api/v1/results for a result.
std::string WorldResultBody(const TWorldResult& result, const std::string& clientVersion);

enum class TPostOutcome {
  Taken,    // the service has it (new, or the same recording sent before)
  Refused,  // the service will never take it (a name or recording it refuses)
  Later,    // not now: the service is down, busy, or cannot be reached
};
// What an HTTP status to a posted result means.
TPostOutcome PostOutcomeOf(int status);

// The service's own words in an answer's body, when it gave them.
std::string ServiceMessage(const std::string& body);
// "<service> answered <what> with <status>[: <its words>]".
std::string DescribeAnswer(const std::string& service, const std::string& what, int status, const std::string& body);

// The entries of an answer to the ranking's request; false, with the reason in plain
// words naming `service`, when the body is not a ranking.
bool ParseWorldTop(const std::string& body, const std::string& service, std::vector<TWorldEntry>& entries,
                   std::string& failure);
