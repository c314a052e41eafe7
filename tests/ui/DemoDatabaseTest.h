#pragma once
// A test on the demo data through the library's own Database over a raw connection, with
// the failures that reach the handler of unhandled failures kept for the test to look at.
#include "Database.h"
#include "HandlerGuard.h"
#include "TestEnvironment.h"
#include "TestSession.h"

#include <QString>
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <vector>

namespace tarvo::test {

class DemoDatabaseTest : public testing::Test {
protected:
  void SetUp() override {
    conn_ = TestSession::connect();
    db_ = std::make_unique<Database>(QStringLiteral("Data_Base"));
    conn_->handTo(*db_);
    setExceptionHook([this](const std::exception& e) { failures_.push_back(QString::fromUtf8(e.what())); });
  }
  void TearDown() override {
    setExceptionHook({});
    db_.reset();
  }

  std::unique_ptr<TestSession> conn_;  // the host's session, through the run's driver
  std::unique_ptr<Database> db_;
  std::vector<QString> failures_;
};

}  // namespace tarvo::test
