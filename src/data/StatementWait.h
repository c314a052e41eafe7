#pragma once
#include <thread>

namespace tarvo {

class Database;

// A statement sent to the server and not answered yet, as a StatementWait sees it.
class StatementInFlight {
public:
  virtual ~StatementInFlight() = default;
  // The connection's socket: readable when the server has sent something.
  virtual int socket() const = 0;
  // Reads what the server has sent so far; true once the whole answer is in (also when the
  // connection broke: the answer is then the error).
  virtual bool poll() = 0;
  // Asks the server to cancel the statement; only the first call sends the request. The
  // answer still follows: the cancel's error if it took effect, the statement's own result
  // if the statement had ended first.
  virtual void cancel() = 0;
  virtual bool cancelSent() const = 0;
};

// How the caller waits while a long statement runs: the posting window turns its event loop
// and offers to cancel, the batch command watches its termination signals. Set on a
// Database for a while by StatementWaitScope; statements sent meanwhile on the thread that
// set it go out with libpq's asynchronous calls and wait here.
class StatementWait {
public:
  virtual ~StatementWait() = default;
  // Returns once statement.poll() has answered true. Nothing else may be sent on the
  // connection meanwhile: the Database refuses a statement attempted while one is in flight.
  virtual void wait(StatementInFlight& statement) = 0;
  // True once a cancel was asked for: the statements still to come under this wait are not
  // sent, they raise StatementCancelled.
  virtual bool cancelRequested() const = 0;
};

// Sets a wait on a connection for the life of the scope (for the thread creating it only),
// then puts back what was there.
class StatementWaitScope {
public:
  StatementWaitScope(Database& db, StatementWait* wait);
  ~StatementWaitScope();
  StatementWaitScope(const StatementWaitScope&) = delete;
  StatementWaitScope& operator=(const StatementWaitScope&) = delete;

private:
  Database& db_;
  StatementWait* previous_;
  std::thread::id previousThread_;
};

}
