// Replication between the sites of a company, reached as session.Ptp: this site's sync card, the change log, the guards
// on what may be changed here, and the start of the sync application.
#pragma once

#include "core/sql/Query.h"
#include "server/sync/ChangeLog.h"

class TBC_Options;
class Tu_session;

// Type lists are comma lists of document types; in a list of card groups "-" stands for all.
struct SyncSettings
{
    int LocalSyncId = 0;  // this site's card in `sync`; 0 takes part in no replication
    bool ISMainSyncServer = false;
    QString Uname;  // the file-exchange account
    QString Pwd;    // never logged or shown
    bool PtpEnabled = false;
    bool UseSameIds = false;
    int SyncCard_count = 0;

    QString Expbills;
    QString Expbn;
    QString Exporders;
    QString Exppr;
    QString Exppn;
    QString Impbills;
    QString Impbn;
    QString Imporders;
    QString Imppr;
    QString Imppn;
    QString ExpTbls;
    QString ImpTbls;
    bool Expstrbalance = false;
    int Syncperiod = 60;
    int SyncStorbalperiod = 60;
    bool ExportServerInfo = false;
    bool SyncAttachments = false;
    bool SyncEdits = true;
    bool SyncDel = true;
    DateTime LockSyncDate;
    QString Sync_UUid;
    QString SyncCardName;
    bool HaveSubSync = false;
    bool HaveImportByBranchFilter = false;
    int SyncImpBrid = 0;  // the branch whose records this site imports; 0 for all
    IdList SyncImpBrArr;  // that branch and its sub-branches
    QString SyncImpBrList;
    IdList SyncPluginArr;
    QString SyncPluginList;
};

// The highest rows that were already exported.
struct ExportPositions
{
    int LogEntry = 0;
    int SalesVisit = 0;
    std::optional<int> Activity = {};  // none: left as it is
};

class TDC_Ptp : public SyncSettings
{
public:
    explicit TDC_Ptp(Tu_session& session) : FSenderSession(session) {}

    void EmptyPtp() { static_cast<SyncSettings&>(*this) = {}; }
    void GetPtpOptions();

    bool CheckRunSync() const;
    bool CheckBranchInSyncBrList(int branchId) const { return SyncImpBrArr.contains(branchId); }
    // The name of another company on this server that exchanges files under that user name.
    std::optional<QString> CheckIfPtpEnabledInOtherCompany(const QString& subscription) const;
    // The sync_uuid of this card's sub-syncs, or of every other card.
    TQuery GetSubSyncs(bool getAll = false) const;

    // These raise when the option cannot be stored. The first two load the settings again.
    void SetLocalSyncId(int syncId);
    void SetPtpAccount(const QString& userName, const QString& password);
    void DisablePtp() const;
    void SetExportOPtionsVal(const ExportPositions& positions) const;
    // The day on which the file-exchange subscription ends.
    void SetPtpEdate(DateTime date) const;
    DateTime GetPtpEdate(DateTime fallback) const;

    bool CheckAddRecordToTransactionLog() const;
    // Answers the entry's id; 0 when the log is off, or the mode is MyView.
    int insup_transactions_log(const ChangeLogEntry& entry) const;
    // These leave out the documents that travel with another one. `kind` is Bn_Type.
    void AddBnToTransactions_log(const DocumentChange& bond, int kind) const;
    void AddBillToTransactions_log(const DocumentChange& bill, bool isPosBill = false) const;
    void AddPaperToTransactions_log(const DocumentChange& note) const;
    // Logs an edit of the document behind each bond.
    void AddBnArrToTransactions_log(const IntArray& bondIds) const;

    // Whether a document may still be edited or deleted. One that is locked since its transfer raises 1405.
    bool CheckTrasferdEditPer(int id, ChangeOrigin origin) const;

    int ExpDaies = 0;
    bool Syncactivity = false;
    bool transactions_logEnabled = false;

protected:
    Tconnection& Connection() const;
    const TBC_Options& Options() const;
    int ExportedLogPosition() const;

    Tu_session& FSenderSession;

private:
    void LoadAccount();
    void LoadCard();
    void AddDocument(ChangeOrigin origin, const DocumentChange& document) const;
};

struct TBranchLastSync
{
    QString Sync_uuid;
    QString SYncDate;
};

class TBranchLastSyncList
{
public:
    int GetBranchIndex(const QString& syncUuid) const;
    // Replaces the date of a card that is listed already.
    void Add(const QString& syncUuid, const QString& date);
    QString GetSyncDAte(const QString& syncUuid) const { return List.value(GetBranchIndex(syncUuid)).SYncDate; }
    int count() const { return int(List.size()); }
    void Clear() { List.clear(); }

    QList<TBranchLastSync> List;
};

struct SyncLaunch
{
    int CompId = 0;  // 0: the current company
    bool AExecutAsLogenUser = true;
    bool AShowExceptions = false;
};

class TBc_Ptp : public TDC_Ptp
{
public:
    using TDC_Ptp::TDC_Ptp;

    // A site edits only the document types that it exports. `table` is "@Bill", "@Bond", "@Order", "@PrOffer" or
    // "@PaperNote"; any other is editable.
    bool CheckIfTableEditable(const QString& table, int typeId) const;
    // A site adds no cards of a group that it imports.
    bool AllowPcToAddCard(int cardGroup) const;

    // Ends with a separator.
    QString GetPtpTempDir() const;

    // The lock that the sync application holds while it runs for the company: an exclusive flock of the file of this
    // name in the data folder's locks/ (FileLock), which the system lifts when the application ends.
    static QString GetPtpSyncMemoryName(int companyId);
    // Whether the sync application runs for the company: its lock is held here, or one is listed on the sync channel
    // of `server` under another computer's name. A listing under this computer's name, which any holder of the
    // channels' login can make, counts only through the lock.
    static bool CheckIfPtpSyncAlreadyRuning(int companyId, const QString& server = "127.0.0.1",
                                            bool registerIfNotRunning = false);
    // Both answer whether the program was started.
    bool RunPtpSyncApp(bool checkIfHavePtp = true, SyncLaunch launch = {}) const;
    static bool ExecuteSyncApp(const QString& fileName, const SyncLaunch& launch);

    TBranchLastSyncList BranchLastSyncList;

private:
    bool OwnsEverything() const { return LocalSyncId == 0 || ISMainSyncServer; }
};
