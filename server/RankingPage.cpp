/*
 * Builds the ranking page as one HTML string: a fixed head and style, then either a no-results
 * notice or a table with one row per entry, in the order given, then a closing note. Names are
 * HTML-escaped. Each replay link is the game page with a query whose value is the percent-encoded
 * absolute recording address, and the whole link is HTML-escaped again for the attribute.
 */
#include "server/RankingPage.h"

#include <cctype>
#include <cstdio>

std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UrlEncode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // Only RFC 3986 unreserved characters pass through. Every other byte becomes %XX, so a space
    // gives %20 and each byte of a multi-byte UTF-8 character is encoded on its own.
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for '%', two hex digits and the terminator.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string RecordingPath(int64_t id) { return "/api/v1/recordings/" + std::to_string(id); }

std::string RankingPageHtml(const std::vector<TStoredResult>& entries, const std::string& gamePage,
                            const std::string& serviceUrl) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Vantir 世界ランキング / World ranking</title>\n"
      "<style>body{font-family:sans-serif;margin:1em auto;max-width:48em}"
      "table{border-collapse:collapse;width:100%}th,td{padding:.2em .5em;border-bottom:1px solid #ccc}"
      "td.n{text-align:right}span.en{color:#555;font-size:.85em;display:block}</style>\n"
      "</head>\n<body>\n<h1>Vantir 世界ランキング<span class=\"en\" lang=\"en\">World ranking</span></h1>\n";
  if (entries.empty()) {
    html += "<p>まだ記録がありません。<span class=\"en\" lang=\"en\">No results yet.</span></p>\n";
  } else {
    html +=
        "<table>\n<tr><th>順位<span class=\"en\" lang=\"en\">Place</span></th>"
        "<th>名前<span class=\"en\" lang=\"en\">Name</span></th>"
        "<th>点数<span class=\"en\" lang=\"en\">Score</span></th>"
        "<th>ブロック<span class=\"en\" lang=\"en\">Blocks</span></th>"
        "<th>最高連鎖<span class=\"en\" lang=\"en\">Best chain</span></th>"
        "<th>リプレイ<span class=\"en\" lang=\"en\">Replay</span></th></tr>\n";
    for (const TStoredResult& e : entries) {
      const std::string replay = gamePage + "?--replay=" + UrlEncode(serviceUrl + RecordingPath(e.Id));
      // Place and the counts are printed as stored; only the name and the link need escaping.
      html += "<tr><td class=\"n\">" + std::to_string(e.Place) + "</td><td>" + HtmlEscape(e.Name) +
              "</td><td class=\"n\">" + std::to_string(e.Score) + "</td><td class=\"n\">" +
              std::to_string(e.Blocks) + "</td><td class=\"n\">" + std::to_string(e.MaxChain) +
              "</td><td><a href=\"" + HtmlEscape(replay) + "\">見る / Watch</a></td></tr>\n";
    }
    html += "</table>\n";
  }
  html +=
      "<p>記録はすべてサーバーで再生して確かめたものです。"
      "<span class=\"en\" lang=\"en\">Every result was verified by replaying its recording on the server.</span></p>\n"
      "</body>\n</html>\n";
  return html;
}
