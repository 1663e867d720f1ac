// The server's memory of wrong passwords, against floods from many addresses.
#include "Limits.h"
#include "platform/Folders.h"
#include "support/core/MemoryMeasured.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>

#include <malloc.h>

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

// What others do from elsewhere neither keeps out a device that shows its token nor is slowed less for it: guesses of
// the account from every address, a forged token or one of another account, an insider who logs in from more
// addresses than are remembered, a restart. The device's own wrong passwords slow it alone.
TEST(LoginThrottle, ADeviceIsKnownByItsTokenWhereverItComesFrom)
{
    auto now = std::chrono::steady_clock::now();
    const LoginClock clock = [&now] { return now; };
    LoginThrottle throttle(clock);
    const auto right = [] { return true; };
    const auto wrong = [] { return false; };
    const QHostAddress home("10.2.0.1");
    const QString token = throttle.LogIn("entity", home, {}, right).Token;
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(throttle.LogIn("entity", home, token, right).Token, token);

    for (int number = 0; number <= Limits().RememberedLoginFailures; ++number)
        ASSERT_TRUE(throttle.LogIn("entity", Nth(0x0f000000, number), {}, right).Right);
    for (int number = 0; number < Limits().FreeAccountFailures + 3; ++number)
        throttle.LogIn("entity", Nth(0x0d000000, number), {}, wrong);
    const QHostAddress elsewhere("10.2.0.2");
    ASSERT_GT(throttle.LogIn("entity", elsewhere, {}, right).Wait.count(), 0);
    ASSERT_GT(throttle.LogIn("entity", home, {}, right).Wait.count(), 0);

    QString altered = token;
    altered[3] = altered[3] == 'A' ? 'B' : 'A';
    LoginThrottle other(clock);
    const QString othersToken = other.LogIn("miscuser", home, {}, right).Token;
    const QString gpsToken = LoginThrottle(clock, AccountKind::Gps).LogIn("entity", home, {}, right).Token;
    for (const QString& forged : {altered, othersToken, gpsToken, token + "A", QString("!") + token.mid(1)}) {
        SCOPED_TRACE(forged.toStdString());
        bool checked = false;
        EXPECT_GT(throttle.LogIn("entity", elsewhere, forged, [&] { return checked = true; }).Wait.count(), 0);
        EXPECT_FALSE(checked);
    }

    const auto outcome = throttle.LogIn("entity", elsewhere, token, right);
    EXPECT_EQ(outcome.Wait.count(), 0);
    EXPECT_TRUE(outcome.Right);
    LoginThrottle restarted(clock);
    EXPECT_TRUE(restarted.LogIn("entity", elsewhere, token, right).Right);

    // Its own wrong passwords, from wherever it is, count for it and not for the account.
    const QString second = restarted.LogIn("entity", home, {}, right).Token;
    for (int number = 0; number < Limits().FreeLoginFailures + 2; ++number)
        restarted.LogIn("entity", Nth(0x10000000, number), token, wrong);
    EXPECT_GT(restarted.LogIn("entity", home, token, right).Wait.count(), 0);
    EXPECT_TRUE(restarted.LogIn("entity", home, second, right).Right);
    EXPECT_TRUE(restarted.LogIn("entity", elsewhere, {}, right).Right);
}

// A login that shows a proof that the server gave is counted by whom the proof names: guesses at its address, as of
// someone behind the same router, keep out the others there but not him, and he who shows a proof and guesses is slowed
// as that one, from every address, while the others are not slowed for him.
TEST(LoginThrottle, ALoginWithAProofIsCountedByWhomItNamesNotByItsAddress)
{
    auto now = std::chrono::steady_clock::now();
    LoginThrottle throttle([&now] { return now; });
    const auto right = [] { return true; };
    const auto wrong = [] { return false; };
    const QHostAddress office("10.3.0.1");
    for (int count = 0; count < Limits().FreeLoginFailures + 3; ++count)
        throttle.LogIn("entity", office, {}, wrong);
    ASSERT_GT(throttle.LogIn("entity", office, {}, right).Wait.count(), 0);

    const auto delegate = throttle.LogIn("entity", office, {}, right, "user 1 delegate");
    EXPECT_EQ(delegate.Wait.count(), 0);
    EXPECT_TRUE(delegate.Right);
    EXPECT_TRUE(IsDeviceToken(delegate.Token, AccountKind::Service, "entity"));
    // His login leaves the others there waiting.
    EXPECT_TRUE(throttle.LogIn("entity", office, {}, right, "user 1 delegate").Right);
    EXPECT_GT(throttle.LogIn("entity", office, {}, right).Wait.count(), 0);

    for (int number = 0; number < Limits().FreeLoginFailures + 2; ++number)
        throttle.LogIn("entity", Nth(0x11000000, number), {}, wrong, "gps van");
    EXPECT_GT(throttle.LogIn("entity", QHostAddress("10.3.0.2"), {}, right, "gps van").Wait.count(), 0);
    EXPECT_TRUE(throttle.LogIn("entity", QHostAddress("10.3.0.2"), {}, right).Right);
    EXPECT_TRUE(throttle.LogIn("entity", office, {}, right, "gps bus").Right);
    // A device's token comes before the proof, as it is counted by itself.
    EXPECT_TRUE(throttle.LogIn("entity", office, delegate.Token, right, "gps van").Right);
}

// Guesses of the account that go on from addresses that have failed keep those addresses and the account's count
// waiting, but not a program at a new address with the right password: it waits only for the first failures of new
// addresses, at most the longest pause after the last of them. An IPv6 host is one address whichever address of its /64
// it guesses from, as in the shares: its guesses are slowed as one address's, and are not those of new addresses, so
// that the program of another host gets in at once.
TEST(LoginThrottle, GuessesThatGoOnKeepNoNewAddressOut)
{
    struct Case
    {
        const char* what;
        int guessers;
        QHostAddress (*guesser)(int);
        QHostAddress program;
        std::chrono::milliseconds within;  // the program gets in
    };
    const Case cases[] = {
        {"25 addresses", 25, [](int number) { return Nth(0x0a100000, number); }, QHostAddress("10.9.0.1"),
         Limits().LongestLoginPause + std::chrono::seconds(1)},
        {"730 addresses of one IPv6 /64", 730,
         [](int number) { return QHostAddress(QString("2001:db8:0:1:%1::7").arg(number + 1, 0, 16)); },
         QHostAddress("2001:db8:0:2::7"), std::chrono::milliseconds(0)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        auto now = std::chrono::steady_clock::now();
        LoginThrottle throttle([&now] { return now; });
        const auto wrong = [] { return false; };
        for (int number = 0; number < std::min(test.guessers, 25); ++number)
            throttle.LogIn("entity", test.guesser(number), {}, wrong);
        const auto began = now;
        int checked = 0;
        std::optional<std::chrono::steady_clock::duration> inAfter;
        // Two tries a second from the guessers, each before the new program's try of that second, for three minutes.
        for (int tick = 0; tick < 2 * 180; ++tick, now += std::chrono::milliseconds(500)) {
            throttle.LogIn("entity", test.guesser(tick % test.guessers), {}, [&] { return ++checked, false; });
            if (tick % 2 == 0 && !inAfter && throttle.LogIn("entity", test.program, {}, [] { return true; }).Right)
                inAfter = now - began;
        }
        ASSERT_TRUE(inAfter);
        EXPECT_LE(*inAfter, test.within);
        // As before: each pause twice as long as the one before, up to the longest, some eight in three minutes.
        EXPECT_LE(checked, 10);
    }
}

// What failures from many addresses leave behind is what the throttle says it keeps, for the room of all, and it
// stops at the bound of what is remembered.
TEST(LoginThrottle, WhatItKeepsIsWhatItCounts)
{
    const int remembered = Limits().RememberedLoginFailures;
    const auto address = [](int number) {
        // Each of a /64 of its own, which counts as one address; written as long as most.
        return QHostAddress(QString("2001:db8:%1:%2:ffff:ffff:ffff:ffff")
                                .arg(0x1000 + (number >> 12), 0, 16)
                                .arg(0x1000 + (number & 0xfff), 0, 16));
    };
    [[maybe_unused]] const qint64 before = qint64(mallinfo2().uordblks);
    qint64 atBound = 0;
    {
        LoginThrottle throttle;
        for (int number = 0; number < 2 * remembered; ++number) {
            // An account at an address where it logged in once, and a failure of a name that is no account.
            throttle.Failed("delegate of the north", address(number));
            throttle.Succeeded("delegate of the north", address(number));
            throttle.Failed({}, address(number));
            if (number == remembered - 1)
                atBound = throttle.Bytes();
        }
        const qint64 counted = throttle.Bytes();
        // The later addresses are written a digit or two longer.
        EXPECT_LT(counted, atBound * 101 / 100) << "it grew past what is remembered";
        EXPECT_GT(counted, 2 * remembered * 224);
#ifndef MEMORY_UNMEASURED
        const qint64 kept = qint64(mallinfo2().uordblks) - before;
        EXPECT_GT(counted, kept * 3 / 4) << counted << " counted, " << kept << " kept";
        EXPECT_LT(counted, kept * 5 / 4) << counted << " counted, " << kept << " kept";
#endif
    }
}

}  // namespace

// Proofs that the server did not give, shown again and again as a flood shows one, stay refused, and are told from
// those that it gave by their whole text: his own proof, shown between them, still proves him, however many forged
// ones are shown and however like his they are, and so does one given to him since.
TEST(LoginThrottle, ForgedProofsShownAgainAndAgainStayRefusedAndThoseGivenStillProve)
{
    const QString who = UserIdentity(1, "delegate");
    const QByteArray fingerprint = SecretFingerprint(who, "digest");
    const QString given = NewProofToken(who, "digest");
    ASSERT_FALSE(given.isEmpty());
    const auto forgedFrom = [](const QString& token, int number) {
        QString forged = token;
        // Inside the signature that tells whom it names, after the nonce.
        const qsizetype at = token.indexOf(u'.') + 24 + number % 40;
        const QChar letter(char16_t(u'A' + number / 40));
        forged[at] = forged[at] == letter ? letter.toLower() : letter;
        return forged;
    };
    const auto provesHim = [&](const QString& token) {
        return ProofNames(token) == who && ProofHolds(token, fingerprint);
    };
    for (int time = 0; time < 3; ++time) {
        EXPECT_EQ(ProofNames(forgedFrom(given, 0)), "");
        EXPECT_FALSE(ProofHolds(forgedFrom(given, 0), fingerprint));
        EXPECT_TRUE(provesHim(given));
    }
    for (int number = 0; number < 600; ++number) {
        const QString forged = forgedFrom(given, number);
        ASSERT_NE(forged, given);
        EXPECT_EQ(ProofNames(forged), "") << forged.toStdString();
        EXPECT_TRUE(provesHim(given));
    }
    EXPECT_TRUE(provesHim(NewProofToken(who, "digest")));
}

// A proof that the server gave, shown while another key file was in place, proves nobody then; once the right key file
// is back it proves him within a moment, long before the memory of forged proofs would let it, however lately it was
// refused, and so does one given by the other key while that is in place. Proofs forged under both stay refused.
TEST(LoginThrottle, AProofRefusedWhileAnotherKeyFileWasInPlaceProvesHimAsSoonAsHisKeyIsBack)
{
    const QString who = UserIdentity(1, "delegate of the west");
    const QByteArray fingerprint = SecretFingerprint(who, "digest");
    const QString given = NewProofToken(who, "digest");
    ASSERT_FALSE(given.isEmpty());
    QString forged = given;
    forged[forged.indexOf(u'.') + 30] = forged[forged.indexOf(u'.') + 30] == u'A' ? u'B' : u'A';
    const auto provesHim = [&](const QString& token) {
        return ProofNames(token) == who && ProofHolds(token, fingerprint);
    };
    const QString keyFile = GetProgramDataDir("keys") + "secret.key", aside = keyFile + ".aside";
    const auto putBack = qScopeGuard([&] {
        if (QFile::exists(aside)) {
            QFile::remove(keyFile);
            QFile::rename(aside, keyFile);
        }
    });

    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(QFile::rename(keyFile, aside));
        // Another key file is made at the next use.
        for (int shown = 0; shown < 3; ++shown) {
            EXPECT_FALSE(provesHim(given));
            EXPECT_EQ(ProofNames(forged), "");
        }
        const QString ofTheOther = NewProofToken(who, "digest");
        EXPECT_EQ(ProofNames(ofTheOther), who);
        EXPECT_TRUE(ProofHolds(ofTheOther, SecretFingerprint(who, "digest")));

        ASSERT_TRUE(QFile::remove(keyFile));
        ASSERT_TRUE(QFile::rename(aside, keyFile));
        for (const QDeadlineTimer deadline(500); !provesHim(given);)
            ASSERT_FALSE(deadline.hasExpired()) << "his proof is still refused";
        EXPECT_EQ(ProofNames(ofTheOther), "");
        EXPECT_EQ(ProofNames(forged), "");
        EXPECT_TRUE(provesHim(given));
    }
}
