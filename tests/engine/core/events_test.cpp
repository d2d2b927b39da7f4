/*
 * Checks the listener list of Event while it is being changed: listeners connect others, drop
 * others or drop themselves during a Raise, and a Connection is used after its event has died.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event.h"

using engine::Connection;
using engine::Event;

TEST(EventTest, ListenersRunInConnectionOrderWithThePayload) {
    Event<int> e;
    std::vector<std::string> calls;
    e.Connect([&](int v) { calls.push_back("a" + std::to_string(v)); });
    e.Connect([&](int v) { calls.push_back("b" + std::to_string(v)); });
    e.Raise(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7"}));
}

TEST(EventTest, AddingAndRemovingWhileRaisingIsSafe) {
    Event<> e;
    std::vector<std::string> calls;
    Connection second;
    e.Connect([&] {
        calls.push_back("first");
        second.Disconnect();  // removed before its turn: not called
        // A listener joins from the next raise on. The second raise therefore runs one "added" and
        // connects another, which stays silent in turn.
        e.Connect([&] { calls.push_back("added"); });
    });
    second = e.Connect([&] { calls.push_back("second"); });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(EventTest, ListenerMayDisconnectItselfAndConnectionOutlivesEvent) {
    Connection c;
    int n = 0;
    {
        Event<> e;
        c = e.Connect([&] {
            ++n;
            c.Disconnect();
        });
        e.Raise();
        e.Raise();
        EXPECT_EQ(e.ListenerCount(), 0u);
        // A fresh connection replaces the one already cut, so that it is the event's end that
        // makes Connected false below.
        c = e.Connect([] {});
    }
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(c.Connected());
    c.Disconnect();  // the event is gone: nothing happens
}
