// A relay on loopback in front of a database server, which meets the next commit that passes with a fault of the
// link: its answer cut off or held back, or the commit itself cut off, as a link or a node that goes down then does.
#pragma once

#include "core/QorvanConnection.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CommitRelay
{
public:
    enum class Fault
    {
        None,
        CutAnswer,   // the server commits, and both links close before its answer reaches the client
        HoldAnswer,  // the server commits, and its answers go no further while the client waits
        CutCommit,   // both links close before the commit reaches the server
        Beforehand,  // the commit reaches the server once `met` has run, as a fault of the server itself, and the links
                     // go on as they were
    };

    explicit CommitRelay(int serverPort);
    ~CommitRelay();
    CommitRelay(const CommitRelay&) = delete;
    CommitRelay& operator=(const CommitRelay&) = delete;

    int Port() const;
    // The next commit meets the fault; `met` runs on the relay's thread once it has.
    void Arm(Fault fault, std::function<void()> met = {});
    // Every nth commit from now on meets the fault, on any connection.
    void ArmEvery(int nth, Fault fault);
    // Whether the armed fault has met its commit, and how many commits it has met since it was armed.
    bool Struck() const;
    int Strikes() const;
    // As a balancer in front of several servers does: the links that open from now on go to these ports, one each in
    // turn, and those after them to the last. The links that are open stay where they are.
    void SendNewLinksTo(std::vector<int> serverPorts);

private:
    struct State;
    std::shared_ptr<State> FState;
};
