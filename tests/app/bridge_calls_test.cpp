// The page and the back end name the same calls: the contract's list against the command table
// and the operations the application context grants, in both directions.
#include "support/bridge_calls.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/app_context.h"
#include "app/bridge_call.h"
#include "dispatcher.h"

namespace kelvo {
namespace {

using Names = std::multiset<std::string>;

Names listed(std::string_view kind) {
    const auto calls = nlohmann::json::parse(test::BRIDGE_CALLS_JSON);
    return calls.at(std::string(kind)).get<Names>();
}

std::string operation_name(const ShellOperation& op) {
    return "plugin:" + std::string(op.plugin) + "|" + std::string(op.operation);
}

TEST(BridgeCalls, TheCommandTableHoldsExactlyTheListedCommands) {
    Names table;
    for (const auto name : command_names()) table.emplace(name);
    // A multiset: a name listed or tabled twice shows up as a difference too.
    EXPECT_EQ(table, listed("commands"));
}

TEST(BridgeCalls, TheContextGrantsExactlyTheListedOperations) {
    const auto ctx = generate_app_context({});
    Names granted;
    for (const auto& op : ctx.grants.allowed()) granted.insert(operation_name(op));
    EXPECT_EQ(granted, listed("operations"));
}

TEST(BridgeCalls, EveryListedNameReachesWhereItIsHandled) {
    const auto ctx = generate_app_context({});
    for (const auto& name : listed("commands")) {
        EXPECT_TRUE(std::holds_alternative<ToCommand>(route_call(name, ctx.grants))) << name;
    }
    for (const auto& name : listed("operations")) {
        const auto route = route_call(name, ctx.grants);
        ASSERT_TRUE(std::holds_alternative<ToOperation>(route)) << name;
        EXPECT_EQ(operation_name(std::get<ToOperation>(route).operation), name);
    }
}

}  // namespace
}  // namespace kelvo
