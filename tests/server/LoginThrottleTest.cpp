// The server's memory of wrong passwords, against floods from many addresses.
#include "Limits.h"

namespace {

QHostAddress Nth(quint32 base, int number)
{
    return QHostAddress(base + quint32(number));
}

TEST(LoginThrottle, AFloodOfFailuresDoesNotFreeAnAddressThatWasToldToWait)
{
    LoginThrottle throttle;
    const QHostAddress told("10.0.0.1");
    // Enough failures that the pause outlasts the floods below on a slow build too.
    const int waitsLong = Limits().FreeLoginFailures + 6;
    for (int count = 0; count < waitsLong; ++count)
        throttle.Failed("entity", told);
    ASSERT_GT(throttle.Wait("entity", told).count(), 0);

    // Names that are no account, from more addresses than are remembered.
    for (int count = 0; count <= 2 * Limits().RememberedLoginFailures; ++count)
        throttle.Failed({}, Nth(0x0b000000, count));
    EXPECT_GT(throttle.Wait("entity", told).count(), 0);

    // When all that are remembered were told to wait, the oldest of them goes first, one at a time. Each of these
    // accounts has too few failures to wait everywhere.
    const int remembered = Limits().RememberedLoginFailures;
    const auto account = [](int number) { return QString("account %1").arg(number); };
    for (int number = 0; number < remembered; ++number) {
        for (int count = 0; count < (number == 0 ? waitsLong : Limits().FreeLoginFailures); ++count)
            throttle.Failed(account(number), Nth(0x0c000000, number));
    }
    EXPECT_EQ(throttle.Wait("entity", told).count(), 0);
    EXPECT_GT(throttle.Wait(account(0), Nth(0x0c000000, 0)).count(), 0);
    EXPECT_GT(throttle.Wait(account(remembered - 1), Nth(0x0c000000, remembered - 1)).count(), 0);
    EXPECT_EQ(throttle.Wait(account(0), told).count(), 0);
}

// A count goes on while failures come within its memory, and starts from nothing after a quiet spell even when it has
// not been forgotten yet: after a flood has ended, a delegate's one wrong password does not bring back the long pause.
TEST(LoginThrottle, FailuresOlderThanTheMemoryCountAsNone)
{
    auto now = std::chrono::steady_clock::now();
    LoginThrottle throttle([&now] { return now; });
    struct Case
    {
        const char* what;
        QString user;
        int free;
        // Of the n-th failure; the count of the account is checked at an address that has not failed.
        QHostAddress (*from)(int);
        QHostAddress checked;
    };
    const Case cases[] = {
        {"at one address", "at address", Limits().FreeLoginFailures, [](int) { return QHostAddress("10.1.0.1"); },
         QHostAddress("10.1.0.1")},
        {"of the account", "of account", Limits().FreeAccountFailures,
         [](int number) { return Nth(0x0e000000, number); }, QHostAddress("10.1.1.1")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        int failed = 0;
        for (; failed < test.free + 4; ++failed)
            throttle.Failed(test.user, test.from(failed));
        ASSERT_GT(throttle.Wait(test.user, test.checked).count(), 0);

        // Long after the pause but within the memory: one more failure makes a longer pause.
        now += LoginFailures::Memory - std::chrono::minutes(1);
        EXPECT_EQ(throttle.Wait(test.user, test.checked).count(), 0);
        throttle.Failed(test.user, test.from(failed++));
        EXPECT_GT(throttle.Wait(test.user, test.checked).count(), 0);

        now += LoginFailures::Memory + std::chrono::seconds(1);
        EXPECT_EQ(throttle.Wait(test.user, test.checked).count(), 0);
        throttle.Failed(test.user, test.from(failed++));
        EXPECT_EQ(throttle.Wait(test.user, test.checked).count(), 0);
        // And it counts again from there.
        for (int count = 1; count < test.free; ++count)
            throttle.Failed(test.user, test.from(failed++));
        EXPECT_GT(throttle.Wait(test.user, test.checked).count(), 0);
    }
}

}  // namespace
