/*
 * Checks how the list turns a name, a session pointer or a plain number into a position, and how
 * removal changes those positions.
 */
#include <gtest/gtest.h>

#include "base/Error.h"
#include "core/session/OpenSessionList.h"
#include "core/session/Session.h"

namespace kestrune {
namespace {

TEST(OpenSessionList, ResolvesPositionsNamesAndSessions) {
    Session one;
    Session two;
    Session stranger;
    one.SetSessionName("Session1");
    two.SetSessionName("Castle");
    OpenSessionList list;
    list.Add(&one);
    list.Add(&two);
    EXPECT_EQ(list.GetIndex("session1"), 0);
    EXPECT_EQ(list.GetIndex("CASTLE"), 1);
    EXPECT_EQ(list.GetIndex("Castle2"), -1);
    EXPECT_EQ(list.GetIndex(&two), 1);
    EXPECT_EQ(list.GetIndex(&stranger), -1);
    EXPECT_EQ(list.GetIndex(5), 5);  // not compared with Count
    // Two entries fill positions 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(list.Item(2), Error);

    list.Remove(&stranger);  // not in the list: nothing changes
    EXPECT_EQ(list.Count(), 2);
    // The second session moves down from position 1 to 0.
    list.Remove(&one);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(0), &two);
}

}  // namespace
}  // namespace kestrune
