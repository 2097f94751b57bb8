/*
 * Checks the agent's starting state, the paging reset and the connection options, none of which
 * needs a server. State(agent) reaches the agent's fields directly, both to plant earlier values
 * and to read results. Each test makes its own CAgent, so nothing set in one test reaches another.
 */
#include "agent.h"

#include "gtest/gtest.h"
#include "status.h"
#include "testing/agent_state.h"

namespace melvane {
namespace {

TEST(CAgentTest, StartsLoggedOffWithNoMorePages) {
  CAgent agent;
  EXPECT_EQ(agent.HasNextPage(), 0);
  EXPECT_EQ(State(agent).loggedIn, 0);
  EXPECT_EQ(State(agent).useHttps, 1);
  EXPECT_EQ(State(agent).path, "Corvina/BaseHttp.dll?");
  EXPECT_TRUE(State(agent).server.empty());
  EXPECT_TRUE(State(agent).port.empty());
  EXPECT_TRUE(State(agent).lastError.empty());
}

TEST(CAgentTest, PageResetSetsMorePagesAndEmptiesPosition) {
  CAgent agent;
  State(agent).pagePos = "abc";
  agent.PageReset();
  // The flag is 1 before anything is fetched, so a loop on HasNextPage() makes its first request.
  EXPECT_EQ(agent.HasNextPage(), 1);
  EXPECT_TRUE(State(agent).pagePos.empty());
}

TEST(SetOptionsTest, NullPortMeans443AndNullProxyKeepsNone) {
  CAgent agent;
  EXPECT_EQ(agent.SetOptions("bank.example", nullptr, nullptr), kSuccess);
  EXPECT_EQ(State(agent).server, "bank.example");
  EXPECT_EQ(State(agent).port, "443");
  EXPECT_TRUE(State(agent).proxy.empty());
}

TEST(SetOptionsTest, NullProxyKeepsEarlierProxyAndEmptyTextRemovesIt) {
  CAgent agent;
  ASSERT_EQ(agent.SetOptions("h1", "8443", "proxy:3128"), kSuccess);
  EXPECT_EQ(State(agent).port, "8443");
  EXPECT_EQ(State(agent).proxy, "proxy:3128");

  ASSERT_EQ(agent.SetOptions("h2", nullptr, nullptr), kSuccess);
  EXPECT_EQ(State(agent).server, "h2");
  // A null port is not kept the way a null proxy is: 8443 goes back to 443.
  EXPECT_EQ(State(agent).port, "443");
  EXPECT_EQ(State(agent).proxy, "proxy:3128");

  ASSERT_EQ(agent.SetOptions("h2", nullptr, ""), kSuccess);
  EXPECT_TRUE(State(agent).proxy.empty());
}

TEST(SetOptionsTest, NullServerStoresNothingAndEmptiesDetail) {
  CAgent agent;
  ASSERT_EQ(agent.SetOptions("h1", "1", "p"), kSuccess);
  State(agent).lastError = "older";
  // The null host is refused before anything is stored, so the valid port beside it is dropped
  // too.
  EXPECT_EQ(agent.SetOptions(nullptr, "443", nullptr), kBadParameters);
  EXPECT_EQ(State(agent).server, "h1");
  EXPECT_EQ(State(agent).port, "1");
  EXPECT_EQ(State(agent).proxy, "p");
  EXPECT_TRUE(State(agent).lastError.empty());
}

TEST(SetOptionsTest, KeepsLogonState) {
  CAgent agent;
  State(agent).loggedIn = 1;
  EXPECT_EQ(agent.SetOptions("other", "443", nullptr), kSuccess);
  EXPECT_EQ(State(agent).loggedIn, 1);
}

}  // namespace
}  // namespace melvane
