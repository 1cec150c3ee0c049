/*
 * Runs the start-up against a registry filled with recording fakes and compares what ran with the
 * operations table. The first test registers every operation and makes two of them throw, so a
 * full record shows that the others still ran. The second registers three operations around the
 * single-instance check and shows that nothing after it runs once it sets `ended`.
 */
#include "console/foundation/station/startup_steps.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "platform/clock.h"

namespace station {
namespace {

TEST(StartupStepsTest, StepsRunInOrderEvenAfterFailures) {
  const auto& table = StartupOperations();
  int last_step = 0;
  std::set<int> steps;
  std::set<std::string> names;
  for (const auto& o : table) {
    // Equal steps are allowed because one step may hold several operations; only going back is an
    // error.
    EXPECT_GE(o.step, last_step) << o.name;
    last_step = o.step;
    steps.insert(o.step);
    EXPECT_TRUE(names.insert(o.name).second) << "twice: " << o.name;
  }
  EXPECT_EQ(steps.size(), 42u);

  // Recording fakes of every operation; two of them fail, one reports a network problem.
  ProgramTables tables;
  platform::ManualClock clock;
  AreaRegistry registry(tables, clock);
  std::vector<QString> ran;
  for (const auto& o : table) {
    const QString name = QString::fromLatin1(o.name);
    registry.SetStartupOperation(name, [&ran, name](StartupContext& context) {
      ran.push_back(name);
      if (name == op::kLoadGridSettings) throw std::runtime_error("grid file damaged");
      // An int is no std::exception, so the run has to survive a throw of any type.
      if (name == op::kOpenGpiBoard) throw 7;
      if (name == op::kBindDeviceServerSockets) context.network_problem = true;
    });
  }
  StartupContext context;
  EXPECT_TRUE(RunStartupSequence(registry, context));
  ASSERT_EQ(ran.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(ran[i], QString::fromLatin1(table[i].name));
  }
  EXPECT_TRUE(context.network_problem);
}

TEST(StartupStepsTest, OnlyTheSingleInstanceCheckEndsTheStartUp) {
  ProgramTables tables;
  platform::ManualClock clock;
  AreaRegistry registry(tables, clock);
  std::vector<QString> ran;
  registry.SetStartupOperation(op::kLoadSettings, [&](StartupContext&) { ran.push_back("2"); });
  registry.SetStartupOperation(op::kCheckSingleInstance, [&](StartupContext& c) {
    ran.push_back("3");
    c.ended = true;
  });
  registry.SetStartupOperation(op::kLoadUsers, [&](StartupContext&) { ran.push_back("5"); });
  std::vector<QString> heard;
  StartupContext context;
  // The callback also hears names nobody registered, so only the registered ones are counted.
  EXPECT_FALSE(RunStartupSequence(registry, context, [&](int, const QString& name, bool reg) {
    if (reg) heard.push_back(name);
  }));
  EXPECT_EQ(ran, (std::vector<QString>{"2", "3"}));
  EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace station
