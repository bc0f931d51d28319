// The database connection as the store's parts (accounts, flow rows, day state) use it: on the
// event loop, inside the store's batches, statements prepared once and kept. Without SQLite's
// header, so that their users see none of it.
#pragma once

#include <string>
#include <vector>

struct sqlite3_stmt;

namespace orvex::sim {

class Connection {
 public:
  // A cached statement, and where its failures are written.
  struct Statement {
    sqlite3_stmt* stmt;
    std::string* error;
    bool* damaged;
  };
  // Cached by the address of the text: a text is built once (a constant, or a static string).
  virtual Statement Prepared(const char* sql) = 0;
  virtual bool Exec(const char* sql) = 0;
  // Rows changed by the last statement.
  virtual int Changes() = 0;

 protected:
  ~Connection() = default;
};

// The rows of a list read. `ok` is false when the read failed (the reason is the store's
// last_error()); the rows read before the failure are kept.
template <class T>
struct Rows : std::vector<T> {
  bool ok = true;
};

}  // namespace orvex::sim
