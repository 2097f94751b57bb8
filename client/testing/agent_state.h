// The agent's fields, open to the unit tests that set up a state and check
// what an operation left in it; the library itself reaches them only through
// the agent's own operations.
#ifndef CLIENT_TESTING_AGENT_STATE_H_
#define CLIENT_TESTING_AGENT_STATE_H_

#include <string>

#include "agent.h"

namespace melvane {

struct CAgentState {
  explicit CAgentState(CAgent& agent)
      : hasNextPage(agent.hasNextPage),
        pagePos(agent.pagePos),
        useHttps(agent.useHttps),
        server(agent.server),
        port(agent.port),
        path(agent.path),
        proxy(agent.proxy),
        loggedIn(agent.loggedIn),
        ClientNo(agent.ClientNo),
        SerialNo(agent.SerialNo),
        BranchID(agent.BranchID),
        CoNo(agent.CoNo),
        Pwd(agent.Pwd),
        lastError(agent.lastError) {}

  int& hasNextPage;
  std::string& pagePos;
  int& useHttps;
  std::string& server;
  std::string& port;
  std::string& path;
  std::string& proxy;
  int& loggedIn;
  std::string& ClientNo;
  std::string& SerialNo;
  std::string& BranchID;
  std::string& CoNo;
  std::string& Pwd;
  std::string& lastError;
};

inline CAgentState State(CAgent& agent) { return CAgentState(agent); }

}  // namespace melvane

#endif  // CLIENT_TESTING_AGENT_STATE_H_
