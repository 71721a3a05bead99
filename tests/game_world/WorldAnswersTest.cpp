// What both of the game's world ranking clients make of the service's answers: which
// statuses keep a result for later, and a ranking read strictly, refused whole with
// the service named when any part of it is not what the service sends.
#include <gtest/gtest.h>

#include "game/world/WorldAnswers.h"

namespace {

TEST(WorldAnswers, AStatusSaysWhetherTheResultIsTakenRefusedForGoodOrTriedAgainLater) {
  const struct {
    int status;
    TPostOutcome outcome;
  } cases[] = {
      {202, TPostOutcome::Taken},   {200, TPostOutcome::Taken},   {400, TPostOutcome::Refused},
      {413, TPostOutcome::Refused}, {422, TPostOutcome::Refused}, {404, TPostOutcome::Later},
      {408, TPostOutcome::Later},   {429, TPostOutcome::Later},   {500, TPostOutcome::Later},
      {503, TPostOutcome::Later},   {0, TPostOutcome::Later},
  };
  for (const auto& c : cases) EXPECT_EQ(PostOutcomeOf(c.status), c.outcome) << c.status;
}

// Two copies of the same entry are joined with a comma into one list; if the parse is refused, the
// reason is printed.
TEST(WorldAnswers, ARankingIsReadWholeOrRefusedWithTheServiceNamed) {
  const std::string entry = R"({"place":1,"name":"太郎","score":517,"blocks":8,"maxChain":2})";
  std::vector<TWorldEntry> entries;
  std::string failure;
  // The failure text is streamed after the assertion, so a refused parse shows the reason the
  // parser gave.
  ASSERT_TRUE(ParseWorldTop(R"({"entries":[)" + entry + "," + entry + "]}", "http://s", entries, failure)) << failure;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "太郎");
  EXPECT_EQ(entries[0].Score, 517);
  EXPECT_EQ(entries[0].MaxChain, 2);

  // Each body is wrong in exactly one way: it is not JSON, "entries" is an object, the top level
  // is an array, a name is a number, a score of 2^32 does not fit, a score is fractional, or the
  // score is missing.
  for (const std::string body : {
           std::string("not json"),
           std::string(R"({"entries":{}})"),
           std::string(R"([{"entries":[]}])"),
           R"({"entries":[)" + entry + R"(,{"place":2,"name":7,"score":1,"blocks":1,"maxChain":1}]})",
           std::string(R"({"entries":[{"place":1,"name":"a","score":4294967296,"blocks":1,"maxChain":1}]})"),
           std::string(R"({"entries":[{"place":1,"name":"a","score":1.5,"blocks":1,"maxChain":1}]})"),
           std::string(R"({"entries":[{"place":1,"name":"a","blocks":1,"maxChain":1}]})"),
       }) {
    // Seeding the output with a stale entry shows that a refused ranking empties the list rather
    // than keeping old or partly read entries.
    entries = {{1, "stale", 1, 1, 1}};
    failure.clear();
    EXPECT_FALSE(ParseWorldTop(body, "http://s", entries, failure)) << body;
    EXPECT_TRUE(entries.empty()) << body;
    // The message is the same for every kind of fault and names only the service address, not what
    // was wrong.
    EXPECT_EQ(failure, "http://s answered with something that is not a ranking") << body;
  }
}

// The "error" text from a JSON body is added after the status; an HTML body adds nothing, so only
// the status is reported.
TEST(WorldAnswers, ARefusalCarriesTheServicesOwnWords) {
  EXPECT_EQ(DescribeAnswer("http://s", "the result", 400, R"({"error":"the name is too long"})"),
            "http://s answered the result with 400: the name is too long");
  EXPECT_EQ(DescribeAnswer("http://s", "the ranking", 502, "<html>bad gateway</html>"),
            "http://s answered the ranking with 502");
}

}  // namespace
