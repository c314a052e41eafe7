// The stand-in's tests read whole tables of the demo database (the company list, the
// entries of a period): while one runs, no other test program's fixture companies may be
// in them. Each program holds the demo database from its first test to its last.
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class DemoDatabaseHold : public testing::Environment {
public:
  void SetUp() override { hold_ = tarvo::test::holdDemoDatabase(); }
  void TearDown() override { hold_.reset(); }

private:
  tarvo::test::PgConnPtr hold_;
};

const testing::Environment* const kHold = testing::AddGlobalTestEnvironment(new DemoDatabaseHold);

}  // namespace
