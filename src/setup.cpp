/*
 * Runs the ordered start-up that builds app.state: the data folder is made owner-only and its
 * staging folder cleared, the database path is resolved and opened, and only then are the offline
 * dictionary, the shared AppState, the service overrides and the media server set up. A failed
 * database open is logged, shown through the optional dialog and returned, leaving app unchanged.
 */
#include "setup.hpp"

#include "commands/backup.hpp"
#include "db/accounts.hpp"
#include "db/database.hpp"
#include "db/local_dictionary.hpp"
#include "log.hpp"
#include "media.hpp"
#include "state.hpp"

namespace tessavol {

namespace {

constexpr std::string_view kFatalTitle = "Tessavol could not start";
constexpr std::string_view kFatalMessage =
    "Tessavol could not open its local database, so it cannot start safely.\n\n"
    "Check that you have free disk space and permission to write to your home directory.";

// The folder holds the session token and keys; the log may already have created it with the
// default mode.
void make_data_dir_private(const std::filesystem::path& data_dir) {
  std::error_code ignored;
  // Errors go into ignored and are dropped, so a missing folder or a refused permission change
  // does not stop start-up; replace leaves read, write and execute for the owner only.
  if (std::filesystem::is_directory(data_dir, ignored))
    std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 ignored);
}

}  // namespace

Result<void> setup(App& app, const SetupOptions& options) {
  std::string app_version = TESSAVOL_VERSION;
  make_data_dir_private(options.data_dir);
  commands::clear_staging_folder(options.data_dir);
  const std::filesystem::path db_path = db::resolve_database_path(options.data_dir);

  auto conn = db::open_database(db_path);
  if (!conn) {
    log_for("tessavol_lib").error("fatal: could not open the database: {}", app_error_message(conn.error()));
    if (options.show_error_dialog) options.show_error_dialog(kFatalTitle, kFatalMessage);
    return std::unexpected(conn.error());
  }
  log_for("tessavol_lib::state").info("database ready at {}", db_path.string());

  // A dictionary that fails to open leaves state->dictionary empty instead of failing setup.
  auto dictionary = db::open_offline_dictionary(options.resource_dir);

  auto state = std::make_shared<AppState>(std::move(*conn), db_path, options.data_dir, std::move(app_version));
  if (dictionary) state->dictionary.emplace(std::move(dictionary->conn), std::move(dictionary->path));
  state->services = options.services;
  state->http_override = options.http;
  app.state = std::move(state);
  app.media = std::make_shared<MediaServer>(start_media_server());

  if (options.configure_webview) options.configure_webview();
  return {};
}

}  // namespace tessavol
