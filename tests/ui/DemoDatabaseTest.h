#pragma once
// A test on the demo data through the library's own Database over a raw connection, with
// the failures that reach the handler of unhandled failures kept for the test to look at.
#include "Database.h"
#include "HandlerGuard.h"
#include "TestEnvironment.h"

#include <QString>
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <vector>

namespace tarvo::test {

class DemoDatabaseTest : public testing::Test {
protected:
  void SetUp() override {
    conn_ = connectRaw();
    db_ = std::make_unique<Database>(QStringLiteral("Data_Base"));
    db_->adopt(conn_.get());
    setExceptionHook([this](const std::exception& e) { failures_.push_back(QString::fromUtf8(e.what())); });
  }
  void TearDown() override {
    setExceptionHook({});
    db_.reset();
  }

  PgConnPtr conn_;
  std::unique_ptr<Database> db_;
  std::vector<QString> failures_;
};

}  // namespace tarvo::test
