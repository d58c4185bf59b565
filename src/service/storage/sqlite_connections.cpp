// Saved connections: one JSON document per connection in `connections`, replaced as a whole list.

#include <mutex>

#include "service/storage/storage_service.h"

namespace pellory {

using storage::Wrap;

// Seals both passwords of each connection and rewrites the table in one transaction. An error
// return before the commit rolls back the delete as well, so the previous list stays. The storage
// mutex is taken before the protector's own; keep that order.
Status StorageService::SaveConnections(const std::vector<ConnectionConfig>& connections) {
  std::unique_lock lock(mutex_);
  auto db = requireDB();
  if (!db) return db.error();

  auto tx = storage::Transaction::Begin(*db);
  if (!tx) return Wrap("begin connections transaction", tx.error());

  auto clear = storage::Statement::Prepare(*db, "DELETE FROM connections");
  Status cleared = clear ? clear->Run() : Status(clear.error());
  if (!cleared) return Wrap("clear connections", cleared.error());

  auto insert =
      storage::Statement::Prepare(*db, "INSERT INTO connections (id, config_json) VALUES (?, ?)");
  for (const auto& connection : connections) {
    // Works on a copy, so the caller's list keeps its readable passwords while the sealed ones go
    // into the JSON.
    ConnectionConfig stored = connection;
    auto password = passwords_.Protect(connection.password);
    // When the first password fails, its error is carried over and the second is not tried;
    // `cause` below then picks the one that really failed.
    auto sshPassword = password ? passwords_.Protect(connection.sshPassword) : password;
    if (!password || !sshPassword) {
      const Error& cause = password ? sshPassword.error() : password.error();
      return Wrap(fmt::format("marshal connection {}", connection.id), cause);
    }
    stored.password = std::move(*password);
    stored.sshPassword = std::move(*sshPassword);
    std::string text = ConnectionConfigText(stored);

    Status inserted = Ok();
    if (!insert) {
      inserted = insert.error();
    } else {
      inserted = insert->Bind(1, connection.id).Bind(2, text).Run();
      // Makes the statement ready for the next connection; the result of Run is already saved in
      // `inserted`.
      insert->Reset();
    }
    if (!inserted)
      return Wrap(fmt::format("insert connection {}", connection.id), inserted.error());
  }

  if (Status committed = tx->Commit(); !committed) {
    return Wrap("commit connections transaction", committed.error());
  }
  return Ok();
}

// Returns the connections ordered by id with passwords opened. Unlike a password that does not
// open, a row with broken JSON or a missing value fails the whole load.
Result<std::vector<ConnectionConfig>> StorageService::LoadConnections() {
  std::shared_lock lock(mutex_);
  auto db = requireDB();
  if (!db) return db.error();

  auto query = storage::Statement::Prepare(*db, "SELECT config_json FROM connections ORDER BY id");
  if (!query) return Wrap("load connections", query.error());

  std::vector<ConnectionConfig> connections;
  bool unreadable = false;
  while (true) {
    auto row = query->Step();
    if (!row) return Wrap("iterate connections", row.error());
    if (!*row) break;
    auto text = query->Text(0);
    if (!text) return Wrap("scan connection", text.error());
    auto document = ParseByteJson(*text);
    if (!document)
      return Wrap("unmarshal connection", Error{JsonErrorText(document.error().message)});
    ConnectionConfig config;
    // The conversion reports a wrong type or missing field by throwing; the catch turns that into
    // an ordinary error result.
    try {
      config = document->get<ConnectionConfig>();
    } catch (const std::exception& e) {
      return Wrap("unmarshal connection", Error{JsonErrorText(e.what())});
    }
    // A value sealed under another account's key loads as an empty password; the rest of the
    // list still loads.
    for (std::string* field : {&config.password, &config.sshPassword}) {
      auto plain = passwords_.Unprotect(*field);
      if (plain) {
        *field = std::move(*plain);
      } else {
        field->clear();
        unreadable = true;
      }
    }
    connections.push_back(std::move(config));
  }
  // Told after the loop, so several unreadable passwords lead to a single message.
  if (unreadable) passwords_.ReportUnreadableOnce();
  return connections;
}

}  // namespace pellory
