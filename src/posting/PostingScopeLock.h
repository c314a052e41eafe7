#pragma once
#include <QDate>
#include <QString>

namespace tarvo {

class Database;

// The scope (company and period) a posting run or simulation holds while it runs, so that
// no other session posts or simulates an overlapping selection meanwhile. Kept by the
// database per session (TARVO_CTB.PKG_POSTING_SCOPE): a session that dies frees it at once.
// Given back on destruction (failures there are swallowed: the session's end frees it too).
class PostingScopeLock {
public:
  explicit PostingScopeLock(Database& db);
  ~PostingScopeLock();
  PostingScopeLock(const PostingScopeLock&) = delete;
  PostingScopeLock& operator=(const PostingScopeLock&) = delete;

  // Empty when the scope is now held; otherwise the message (in Portuguese) naming who holds
  // an overlapping scope since when. A missing date stands for the widest period.
  QString acquire(double companyCode, const QDate& start, const QDate& end, const QString& workstation);
  void release();
  bool held() const { return held_; }

private:
  Database& db_;
  bool held_ = false;
};

}
