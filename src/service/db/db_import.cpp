// DBService: running an SQL script on a session, and the small file helpers.
#include <cctype>
#include <memory>

#include <fmt/format.h>

#include "mysql/cancel.h"
#include "service/db/db_service.h"
#include "service/sql_text/sql_split.h"
#include "service/sql_text/write_sql.h"
#include "service/transfer/export_file.h"
#include "service/transfer/import_channel.h"
#include "service/transfer/page_path.h"
#include "service/transfer/read_file.h"

namespace pellory {
namespace {

// Matches the word in either case, with its trailing space: "delimiter //" is a match, "DELIMITER"
// alone is not. The cast to unsigned char is needed because toupper is undefined for negative
// values.
bool IsDelimiterCommand(std::string_view statement) {
  constexpr std::string_view kCommand = "DELIMITER ";
  if (statement.size() < kCommand.size()) return false;
  for (std::size_t i = 0; i < kCommand.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(statement[i])) != kCommand[i]) return false;
  }
  return true;
}

}  // namespace

// The channel is made on first use, under the exclusive lock, so two imports starting together on
// one session share it. Null means the session is gone. The shared pointer lets a running import
// keep its channel after Disconnect drops the session's reference.
std::shared_ptr<transfer::ImportChannel> DBService::ImportChannelFor(
    const std::string& connectionId) {
  std::unique_lock lock(mutex_);
  auto it = sessions_.find(connectionId);
  if (it == sessions_.end()) return nullptr;
  auto& channel = it->second.importChannel;
  if (!channel) channel = std::make_shared<transfer::ImportChannel>();
  return channel;
}

// Runs the statements one by one and stops at the first that fails. Nothing here undoes the
// earlier ones, so the error says how many ran: when the third fails, the message starts "failed
// after 2 statements".
Result<DatabaseImportResult> DBService::ImportDatabaseSQL(const CallContext& ctx,
                                                          std::string connectionId,
                                                          std::string sqlText) {
  Session session = Lookup(connectionId);
  if (!session.pool) return Error{"not connected to any database"};
  if (session.config.isReadOnly) {
    return sql_text::CheckConnectionWritable(session.config.name, "Import");
  }
  std::shared_ptr<transfer::ImportChannel> channel = ImportChannelFor(connectionId);
  if (!channel) return Error{"not connected to any database"};

  std::int64_t executed = 0;
  auto failed = [&executed](std::string_view cause) {
    return Error{fmt::format("failed after {} statements: {}", executed, cause)};
  };
  auto use = channel->Acquire(ctx.stop);
  if (!use.ok()) return failed(use.error().message);

  // The statements are views, so the script text has to stay unchanged until the loop ends.
  for (std::string_view statement : sql_text::SplitSQLStatementViews(sqlText)) {
    // Tested when the statement's turn comes, so those before it have already run.
    if (IsDelimiterCommand(statement)) return Error{"DELIMITER based dumps are not supported yet"};
    if (ctx.cancelled()) {
      use->Drop();
      return failed(mysql::kCancelledMessage);
    }
    auto lease = use->Connection(*session.pool);
    if (!lease.ok()) return failed(lease.error().message);
    // A placeholder, so that the result outlives the block below. The block limits the watch to
    // this one statement.
    Result<std::uint64_t> done = std::uint64_t{0};
    {
      mysql::KillOnStop watch(ctx.stop, **lease);
      done = (***lease).Execute(statement);
    }
    if (!done.ok()) {
      // A stop sent a kill to this connection, maybe after the statement ended: not reused.
      if (ctx.cancelled()) use->Drop();
      // A killed statement reports a server error of its own; after a stop the cancelled message
      // replaces it.
      return failed(ctx.cancelled() ? mysql::kCancelledMessage : done.error().message);
    }
    ++executed;
  }
  if (ctx.cancelled()) use->Drop();  // a kill may have landed after the last statement
  // Every statement has succeeded by now, so a late stop costs the connection but not the result.
  return DatabaseImportResult{executed};
}

Result<std::string> DBService::ReadFile(const CallContext& ctx, std::string path) {
  // Checked before the file is opened; a refused path returns the check's own error.
  if (Status checked = transfer::CheckPagePath(path); !checked.ok()) return checked.error();
  return transfer::ReadWholeFile(ctx.stop, path);
}

Status DBService::WriteFile(std::string path, std::string content) {
  // The writer refuses blank and relative paths itself.
  return transfer::WriteExportFile(std::stop_token{}, path, [&content](transfer::ExportSink& sink) {
    return sink.Write(content);
  });
}

Result<std::string> DBService::SaveDataToFile(std::string, std::string) {
  return Error{"not implemented"};
}

}  // namespace pellory
