// A connection of any port of the server, the agent map's included, as the room of all sees it and as its port lets it
// in (docs/server.md, Limits). Only the network thread makes, counts and closes them.
#pragma once

#include "Service.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSslSocket>
#include <QTimer>

#include <tuple>

class Connection : public QSslSocket
{
public:
    // What an open connection costs of itself, its socket and the buffers that it reads into, counted as its own from
    // the start: plain, and over TLS.
    static constexpr qint64 PlainCost = 64 << 10;
    static constexpr qint64 TlsCost = 416 << 10;

    // One of `port`, which deletes it at its end if it is still there (EndAll).
    explicit Connection(QObject* port);
    ~Connection() override;
    Q_DISABLE_COPY_MOVE(Connection)

    virtual bool LoggedIn() const { return false; }
    // Of one that has not logged in: its request has come whole, and it is taking the answer.
    virtual bool TakesItsAnswer() const { return false; }
    // Who asks, as far as the server can tell (docs/server.md, Shares): the user or GPS account that it has proved, or
    // else its address, an IPv6 address's /64 as a whole. Each has a share of the places, of the memory, of the main
    // thread's queue and of the network thread's turns.
    const QString& Identity() const;
    // Of a proven connection, the device that counts as one in its account's share (a fleet's device by the token that
    // it showed); empty for any other.
    QString Device() const;
    // Whether it has proved who it is. Those that prove no one share each resource as one party beside the proven
    // identities, whose part their addresses share: a proven identity within its share is never closed, refused or
    // kept waiting for them, however many addresses they come from.
    bool Proven() const { return FMemory->Proven(); }
    static bool IsProven(const QString& identity);
    // The address as its share counts it: an IPv6 address's /64 is one.
    const QString& Address() const;
    // The identity of that address, as of one there who proves no one: made once, and shared with Identity().
    const QString& AddressIdentity() const;
    // Whether the other's address is the same, as its share counts it: compared as a number.
    bool SameAddress(const Connection& other) const
    {
        if (FAddressKey.first == AddressKind::None)
            Address();
        if (other.FAddressKey.first == AddressKind::None)
            other.Address();
        return FAddressKey == other.FAddressKey &&
               (FAddressKey.first != AddressKind::Other || FAddress == other.FAddress);
    }
    // For the first moments after it was let in, in which a client that logs in at once proves who it is: one that
    // proves no one gives way to others' need only after those that are not so young.
    bool Young() const { return FSince.elapsed() < YoungFor.count(); }
    // Of those opened, the later the greater.
    quint64 Opening() const { return FOpened; }
    // Of one let in while its address held all the places of those who prove no one (Admit): it stays only once it
    // has proved who it is, soon after its login.
    bool OnTrial() const
    {
        if (FOnTrial && Proven())
            FOnTrial = false;
        return FOnTrial;
    }
    // Whether it may prove who it is at its login, and so may be let in on trial.
    virtual bool MayProve() const { return false; }
    // Of one that has not proved who it is: whether its login has come whole, and the proof that it showed there while
    // that is still being checked.
    virtual bool LoginCame() const { return LoggedIn(); }
    enum class Proof
    {
        None,   // or one that proves no one as it stands: a token that this server did not give
        Claim,  // a digest of a password, which anyone may show
        Token,  // a token that this server gave, which only whom it was given to has
    };
    virtual Proof ProofDue() const { return Proof::None; }
    // Of one that has not proved who it is: whom the token that its login shows names, from the moment that login has
    // come whole until its check ends. The server gave that token to him alone: meanwhile what the connection holds
    // counts in his share, not its address's (Fit).
    virtual const QString& NamedByItsProof() const;
    // What the proof of a login is before it is checked.
    static Proof ProofOf(const QJsonObject& login);
    // Whether a call or the login of its client waits for its turn or for its answer.
    virtual bool Awaits() const { return false; }
    // Whether it has been told why it closes, and closes soon.
    virtual bool Leaving() const { return false; }
    // Whether a proven identity has a connection open from its address now, on any port, or had one there within the
    // time given to log in (as Fit counts it).
    bool ProvenConnectedThere() const;
    // Of an address, those on trial at once on a port: a newer one takes the place of the oldest.
    static constexpr int TrialPlaces = 3;
    static constexpr int TrialsAtOnce = 4 * TrialPlaces;
    static constexpr std::chrono::milliseconds YoungFor{1000};
    // Of `room`, the most that an identity may hold when each holds or asks for its demand: those that need less hold
    // what they need, and the others share the rest evenly. Without a bound when all fit.
    static qint64 FairShare(std::vector<qint64> demands, qint64 room);
    // The same when each demand has a weight, as the devices of a fleet give their account: the level for a weight of
    // one, of which each holds as many times as its weight.
    static qint64 FairShare(std::vector<std::pair<qint64, qint64>> weightedDemands, qint64 room);
    // What an identity of `weight` may hold at that level, without passing the highest number, which stands for no
    // bound.
    static qint64 Share(qint64 level, qint64 weight);
    // False once it has been closed: it is deleted soon.
    bool Open() const { return !FClosed; }
    // Gives back at once what the connection holds and reads no more; its socket goes and it is deleted in a later turn
    // of the network thread, a batch of those closed at a time.
    virtual void Close();
    // Closes it for another's need: its client is told why, and its locks end visibly.
    virtual void GiveWay() { Close(); }
    // Whether its brief call has begun to run and its answer has not gone out yet: what the call stored is answered
    // before the connection may give way, so that no client is told to try again a call that was done. An answer has
    // gone out once it has been handed to the computer, whatever waits behind it, or once its client has taken nothing
    // of what waits before it for `MaxStallSeconds`.
    virtual bool Finishing() const { return false; }

    // What it holds for itself.
    virtual qint64 Own() const { return FMemory->Held(); }
    // Of others' messages that wait for it, those that can give way to a need of room elsewhere; and leaves out the
    // latest of those until `bytes` are given back or none is left. What it gave back.
    virtual qint64 Sheddable() const { return 0; }
    virtual qint64 Shed(qint64 /*bytes*/) { return 0; }
    // Whether it holds the room of a message that it has begun to send and not sent whole.
    virtual bool HoldsMessageInPart() const { return false; }
    bool HoldsLocks() const { return FMemory->Locks() > 0; }

    // Speaks TLS from here on, as the server, which costs more. False when there is no room for that: it is closed.
    bool Encrypt(const QSslConfiguration& tls);
    // Of one that was let in at the cost of TLS and speaks plain: gives back what TLS would have cost.
    void StaysPlain();
    // What the computer's buffers keep of what is sent to it, and of what comes that it has not read, is bounded, and
    // counted as its own (InKernel).
    void LimitSending();

    // The one place that decides who gives way when the room of all is needed (docs/server.md, Shares). First
    // others' messages that wait give way, the longest backlog first, until `bytes` more of `tier` fit.
    static bool MakeRoom(qint64 bytes, Allowance::Tier tier = Allowance::Tier::Any);
    // Then, while the identity of `asker` keeps within its share with these bytes, connections of identities that
    // hold more than theirs give way: those who prove no one first; those that hold no lock before any that does; of
    // each, a message in part first, then those of the identity that holds the most (of those that hold as much, the
    // older connection first), the largest first; one that has not logged in yet late while it has time to, and one of
    // those who prove no one whose login shows a proof or whose call waits last. Nobody is closed unless closing them
    // makes the room. Without an asker, every identity beyond its share may give way.
    // Whether `bytes` more fit.
    static bool Fit(qint64 bytes, const Connection* asker, Allowance::Tier tier = Allowance::Tier::Any);
    // The most that one connection could ever hold: its own bound, within the room of all less what the server keeps
    // for no connection. What closed connections over TLS keep until their sockets go is not kept: it goes as soon as
    // the room is needed, or in a later turn. Any thread.
    static qint64 MostOneMayHold();
    // The room of all for a need of `tier` that another thread than the network thread may take: free, held only by
    // what gives way, or held by the closed connections over TLS whose sockets wait to go, which go as soon as the
    // room is needed or in a later turn. The network thread then makes room for it. Any thread.
    static qint64 FreeRoom(Allowance::Tier tier = Allowance::Tier::Any);
    // Lets `newcomer` in among the connections of its port, or closes it: it is one too many of those who
    // prove no one from its address (those who have proved who they are count in their users' and accounts' shares) and
    // may not prove anyone, or its address holds its share of the places that are all taken, or its cost finds no room.
    // One that may prove someone is let in on trial beyond the address's places, as it has shown nothing yet: one of
    // TrialPlaces, of which the one that has come least far towards its proof gives way to it. It is judged at the cost
    // it will have, that of TLS when it `mayEncrypt`: off this computer, where it must. One of this computer that
    // chooses TLS is judged again at that cost before it begins (Encrypt).
    static bool Admit(Connection* newcomer, bool mayEncrypt = false);

    // Hands the free memory back to the system a little later, once the connections that have just ended have freed
    // all they held on either thread; after a flood of them, at most ten times a second. Main thread only.
    static void GiveBackMemory();

    // Every open connection of every port.
    static const QList<Connection*>& All();
    // Deletes every connection of `port`, as the port ends. Network thread only.
    static void EndAll(const QObject* port);

protected:
    // Held while its socket's own reading or sending runs on it, as in what the socket's signals call: meanwhile a
    // socket over TLS cannot be let go, and waits for a later turn if it closes.
    class Within
    {
    public:
        explicit Within(Connection& connection) : FConnection(connection) { ++FConnection.FWithin; }
        ~Within() { --FConnection.FWithin; }
        Q_DISABLE_COPY_MOVE(Within)

    private:
        Connection& FConnection;
    };

    // Has the socket's reading, its end and its sending call these, each within the socket's own reading or sending.
    template <typename Received, typename Ended, typename Written>
    void OnSocket(Received received, Ended ended, Written written)
    {
        connect(this, &QSslSocket::readyRead, this, [this, received] {
            const Within reading(*this);
            received();
        });
        connect(this, &QSslSocket::disconnected, this, [this, ended] {
            const Within reading(*this);
            ended();
        });
        const auto sent = [this, written](qint64 bytes) {
            const Within sending(*this);
            written(bytes);
        };
        connect(this, &QSslSocket::bytesWritten, this, sent);
        connect(this, &QSslSocket::encryptedBytesWritten, this, sent);
    }

    // Of the closed connections over TLS whose sockets wait to go, lets those go, the oldest first and none within its
    // own reading or sending, while `bytes` more of `tier` do not fit in the room of all: what they hold is nobody's
    // need. One within its own then counts no more, and its socket goes in the turn after that has ended. Whether the
    // bytes fit.
    static bool LetTlsSocketsGo(qint64 bytes, Allowance::Tier tier = Allowance::Tier::Any);

    // Of one that has just logged in: it leaves the list of those of its port that have not, so that a newcomer finds
    // that list as it stands without looking it over.
    void HasLoggedIn();
    // What the computer's buffers hold of what was handed to the network and the client has not taken yet.
    qint64 Unsent() const;
    // What they hold of what the client sent and the server has not read yet.
    qint64 Unread() const;
    // Of that, what counts as its own: all beyond the few KB that its cost, counted above what it was measured to
    // take, leaves room for. While any does, or while `untilTaken` and the client has not taken all, the connection
    // counts again a little later by Refresh(), as nothing says when the client takes it.
    qint64 InKernel(bool untilTaken = false);
    // Set while what the client sends is dropped as it comes: it is read at once, and counts as nobody's.
    bool FDropsWhatComes = false;
    virtual void Refresh() {}
    // Bytes that may stay behind in the computer's buffers when it closes, to go out after it: the reason of its
    // closing. Anything more is dropped with it, so that a client that takes nothing leaves nothing behind.
    qint64 FMayLeaveBehind = 0;
    // Of a plain connection that closes with nothing on its way to the client: what it sends last, as its socket is
    // closed, after the connection has gone.
    void SayLast(QByteArray words);

    const std::shared_ptr<Allowance> FMemory = std::make_shared<Allowance>();

    // Tells the record that the look of Fit reads of it what its state has become: each kind of connection does so
    // wherever what LoggedIn(), Awaits(), ProofDue(), HoldsMessageInPart(), Leaving(), NamesSomeone() or Relayed() say
    // changes, so that a look at thousands reads a record of each and its allowance, never the connection.
    void Note();
    // Of what its allowance holds, what others' messages that wait for it take: not its own (Own).
    virtual qint64 Relayed() const { return 0; }
    // Whether the token that its login shows names someone while it proves no one (NamedByItsProof), as long as it
    // proves no one.
    virtual bool NamesSomeone() const { return false; }

private:
    // What Note() keeps of its state.
    static quint16 StateOf(const Connection& connection);
    // Leaves All(), and the list of those on trial.
    void Leave();
    void LeaveTrials();
    // Of one on trial, how far it has come towards its proof, as the computer's buffers tell it: of those on trial at
    // once, the lowest gives way first (Admit).
    std::tuple<int, qint64, qint64> Standing() const;
    // Of its address on its port, lets go those on trial beyond TrialPlaces, the lowest Standing first.
    void KeepTrialPlaces();
    // The `count` of `trials` of the lowest Standing, the lowest first.
    static QList<Connection*> Lowest(const QList<Connection*>& trials, qsizetype count);
    // Of a look at every one of `connections`, at `at`: fetches what is read of those a little further on, of a kind of
    // connection the first 128 bytes of its own part too, where it keeps what the look reads of it.
    static void FetchAhead(const QList<Connection*>& connections, qsizetype at);
    // Whether its client has sent nothing at all yet.
    bool SentNothing() const;
    // Lets the socket go, to be closed, after its last words, on a thread of its own.
    void HangUp();
    // Of the closed connections of `port` that wait to go, the socket of the next batch goes and they are deleted.
    static void EndSome(const QObject* port);
    // Lets its socket go, once what TLS still has to send of its last words is handed to the computer, and deletes it.
    void End();
    // The same without deleting it: it waits to go without its socket, and without what TLS took.
    void LetGo();
    // Of the closed connections over TLS whose sockets wait to go, lets the oldest socket go that is not within its own
    // reading or sending; false when there is none.
    static bool LetOneTlsSocketGo();
    // Of a closed one over TLS that counts no more while its own reading or sending runs: lets its socket go in a
    // later turn, once that has ended.
    void LetGoAfterItsOwn();

    const quint64 FOpened;
    const QObject* const FPort;
    qsizetype FPlace = -1;                     // in All()
    qsizetype FPortPlace = -1;                 // in OfPort()
    qsizetype FAddressPlace = -1;              // in OfItsAddress()
    QList<Connection*>* FOfAddress = nullptr;  // that list, while it is in it
    qsizetype FNotLoggedInPlace = -1;          // in NotLoggedIn()
    qsizetype FTrialPlace = -1;                // in the list of those on trial
    // Those of one port, kept as they open and close.
    static const QList<Connection*>& OfPort(const QObject* port);
    // Those of its port and address that are open: it is among them from its admission on.
    const QList<Connection*>& OfItsAddress();
    // Those of a port that have not logged in, in no order: each leaves it as it logs in or closes.
    static const QList<Connection*>& NotLoggedIn(const QObject* port);
    bool FClosed = false;
    bool FEnding = false;  // closed, among those that wait to go
    bool FCountedAsTls = false;
    mutable bool FOnTrial = false;
    QElapsedTimer FSince;
    mutable QString FAddress;  // as its share counts it
    mutable QString FAddressIdentity;
    enum class AddressKind
    {
        None,
        IPv4,
        IPv6,  // its /64
        Other,
    };
    mutable std::pair<AddressKind, quint64> FAddressKey{AddressKind::None, 0};
    // Identity() as it was when the allowance was last identified, and the device it names.
    mutable QString FIdentity, FDevice;
    mutable int FIdentifiedAs = -1;
    QTimer* FKernelWatch = nullptr;
    QByteArray FLastWords;
    // Of a closed one over TLS whose socket waits to go: what that takes, in the server's own room (TlsSocketsWaiting).
    Room FWaitsToGo;
    int FWithin = 0;  // of its socket's own reading or sending that are running
};
