/*
 * Runs SQL on PostgreSQL through libpq. The constructor connects and lowers the notice level. Each
 * Exec first reopens a broken connection, then sends the statement with its parameters. Integers
 * and text are sent as text and blobs as binary. The result comes back as text and becomes rows
 * whose cells are strings, or default values for NULL; bytea cells are turned from hexadecimal
 * into raw bytes. Every PGresult is owned by a unique_ptr, so it is cleared on every path,
 * including the throwing ones.
 */
#include "server/PgConnection.h"

#include <libpq-fe.h>

#include <memory>

namespace {

// PostgreSQL's type of byte strings, which come back as "\x" and hexadecimal.
constexpr Oid kByteaOid = 17;

// Skips the two-character "\x" prefix and reads the digits in pairs, so "\x4a0f" gives the bytes
// 0x4a and 0x0f. The 0x20 bit folds upper-case hex letters to lower case, and an odd last digit is
// dropped.
std::string Unhex(const char* text, size_t length) {
  auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string bytes;
  if (length < 2) return bytes;
  bytes.reserve((length - 2) / 2);
  for (size_t i = 2; i + 1 < length; i += 2)
    bytes.push_back(static_cast<char>(digit(text[i]) * 16 + digit(text[i + 1])));
  return bytes;
}

struct TResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};

}  // namespace

TPgConnection::TPgConnection(const std::string& address) {
  conn_ = PQconnectdb(address.c_str());
  // The handle is finished here because a constructor that throws never runs the destructor.
  if (PQstatus(conn_) != CONNECTION_OK) {
    const std::string message = PQerrorMessage(conn_);
    PQfinish(conn_);
    conn_ = nullptr;
    throw ESqlError("cannot connect to PostgreSQL: " + message);
  }
  Exec("SET client_min_messages = warning");
}

TPgConnection::~TPgConnection() { PQfinish(conn_); }

TSqlRows TPgConnection::Exec(const std::string& sql, const std::vector<TSqlValue>& params) {
  if (PQstatus(conn_) != CONNECTION_OK) {
    // PQreset reopens with the same parameters. The session setting is lost with the old session,
    // so it is sent again.
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK)
      throw ESqlError(std::string("cannot reconnect to PostgreSQL: ") + PQerrorMessage(conn_));
    Exec("SET client_min_messages = warning");
  }
  std::vector<std::string> texts(params.size());
  std::vector<const char*> values(params.size(), nullptr);
  std::vector<int> lengths(params.size(), 0);
  // Format 1 (binary) is used only for blobs. A NULL parameter keeps a null value pointer, which
  // libpq sends as SQL NULL.
  std::vector<int> formats(params.size(), 0);
  for (size_t i = 0; i < params.size(); ++i) {
    if (const auto* n = std::get_if<int64_t>(&params[i])) {
      texts[i] = std::to_string(*n);
    } else if (const auto* text = std::get_if<std::string>(&params[i])) {
      texts[i] = *text;
    } else if (const auto* blob = std::get_if<TSqlBlob>(&params[i])) {
      texts[i] = blob->Bytes;
      formats[i] = 1;
    } else {
      continue;  // NULL
    }
    values[i] = texts[i].data();
    lengths[i] = static_cast<int>(texts[i].size());
  }
  std::unique_ptr<PGresult, TResultDeleter> result(
      PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                   lengths.data(), formats.data(), 0));
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw ESqlError("cannot run \"" + sql + "\": " + PQerrorMessage(conn_));
  TSqlRows rows;
  const int columns = PQnfields(result.get());
  for (int r = 0; r < PQntuples(result.get()); ++r) {
    TSqlRow row;
    for (int c = 0; c < columns; ++c) {
      // A NULL cell becomes a default-constructed value and not the text PQgetvalue would give,
      // which is an empty string.
      if (PQgetisnull(result.get(), r, c)) {
        row.emplace_back();
        continue;
      }
      const char* text = PQgetvalue(result.get(), r, c);
      const auto length = static_cast<size_t>(PQgetlength(result.get(), r, c));
      row.emplace_back(PQftype(result.get(), c) == kByteaOid ? Unhex(text, length) : std::string(text, length));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}
