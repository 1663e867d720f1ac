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
    for (int count = 0; count < Limits().FreeLoginFailures; ++count)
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
        for (int count = 0; count < Limits().FreeLoginFailures; ++count)
            throttle.Failed(account(number), Nth(0x0c000000, number));
    }
    EXPECT_EQ(throttle.Wait("entity", told).count(), 0);
    EXPECT_GT(throttle.Wait(account(0), Nth(0x0c000000, 0)).count(), 0);
    EXPECT_GT(throttle.Wait(account(remembered - 1), Nth(0x0c000000, remembered - 1)).count(), 0);
    EXPECT_EQ(throttle.Wait(account(0), told).count(), 0);
}

}  // namespace
