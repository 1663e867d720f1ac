// The file-exchange service through which replicating sites hand each other files. A site logs in with the account
// of its sync card; the login names the server that keeps its files and its kind: an HTTPS form endpoint answering in
// XML (0), or the application server's remote class TMereonPTP (1). A file goes to destinations (sync_uuid of the
// receiving cards, "serverfd" for the main server) under a file type such as "serverinfo".
#pragma once

#include "platform/DateTime.h"
#include "server/sync/UtilityHttp.h"

#include <memory>

class RemoteConnection;
class TMereonPTPClient;
class Tu_session;
class TPtpSubScribtionInfo;

// The path of the login on the utility host, whose base address is the setting UtilityHost.
constexpr char PtpLoginPath[] = "/mereon_utils/http_ptp/authentication.php";

struct TPtpFile
{
    // Keeps the upload date.
    void Clear() { *this = {.PtpFileUplodedDate = PtpFileUplodedDate}; }

    QString PtpFileName;
    QString PtpFielGuid;
    QString PtpFilePath;
    QString PtpFileMD5;
    QString PtpFileSender;
    QString PtpFileUplodedDate;

    bool operator==(const TPtpFile&) const = default;
};
using TPtpFileList = QList<TPtpFile>;

// Answers the index of the file to fetch, or -1 for none.
using TProcShowFileList = std::function<int(const TPtpFileList&)>;

struct PtpUpload
{
    QByteArray Content;
    QString FileName;
    QString FileSender;
    QString SubFolerName;  // the file type
    QStringList destinationList;
    bool IsExecutableFile = false;
    QString AExtrainfo = {};
    TransferProgress Progress = {};
};

struct PtpDownload
{
    QString FileExtention;
    QString FileType;
    QString File_Destionation;
    bool AutoDelFile = false;
    bool RaiseExceptionWhenNOFiles = false;
    TProcShowFileList ShowFileList = {};  // none: the first listed
    TransferProgress Progress = {};
};

struct PtpDownloaded
{
    int FileCount = 0;
    QByteArray Content;
    TPtpFile File;
};

// The operations of one server kind. Refusals raise EAccountException with the codes of the service.
class TPtpFunctions
{
public:
    explicit TPtpFunctions(TPtpSubScribtionInfo& owner) : FPTP(owner) {}
    virtual ~TPtpFunctions() = default;
    Q_DISABLE_COPY_MOVE(TPtpFunctions)

    virtual bool Uploadfile(const PtpUpload& upload) = 0;
    // Fetches one of the listed files into `result`, whose digest must be the listed one. Without AutoDelFile the
    // file stays on the service; the caller deletes it once it has used it.
    bool Downloadfile(const PtpDownload& download, PtpDownloaded& result);
    virtual bool Listfile(const QString& destination, const QString& fileType, const QString& extension,
                          bool olderFirst, TPtpFileList& list) = 0;
    virtual bool DeletePTPfile(const TPtpFile& file) = 0;
    virtual bool ClearAccount(const QString& branch, const QString& fileType) = 0;
    // True, or it raises 804 with the server's answer.
    virtual bool CheckQuota() = 0;

protected:
    virtual std::optional<QByteArray> Fetch(const TPtpFile& file, const TransferProgress& progress) = 0;

    TPtpSubScribtionInfo& FPTP;
};

class TPtpPHPFunctions : public TPtpFunctions
{
public:
    using TPtpFunctions::TPtpFunctions;

    bool Uploadfile(const PtpUpload& upload) override;
    // Always answers true: a failure raises instead.
    bool Listfile(const QString& destination, const QString& fileType, const QString& extension, bool olderFirst,
                  TPtpFileList& list) override;
    // Always answers true: a failure raises instead.
    bool DeletePTPfile(const TPtpFile& file) override;
    bool ClearAccount(const QString& branch, const QString& fileType) override;
    // Always answers true: a failure raises instead.
    bool CheckQuota() override;

protected:
    std::optional<QByteArray> Fetch(const TPtpFile& file, const TransferProgress& progress) override;

private:
    // The XML reply of a service call.
    QString Post(const tphpfucparams& params, const TransferProgress& progress = {});
};

class TPtpDatasnapFunctions : public TPtpFunctions
{
public:
    // Connects at once; raises 805 when the server cannot be reached.
    explicit TPtpDatasnapFunctions(TPtpSubScribtionInfo& owner);
    ~TPtpDatasnapFunctions() override;

    bool Uploadfile(const PtpUpload& upload) override;
    bool Listfile(const QString& destination, const QString& fileType, const QString& extension, bool olderFirst,
                  TPtpFileList& list) override;
    bool DeletePTPfile(const TPtpFile& file) override;
    bool ClearAccount(const QString& branch, const QString& fileType) override;
    // Always answers true: a failure raises instead.
    bool CheckQuota() override;

protected:
    std::optional<QByteArray> Fetch(const TPtpFile& file, const TransferProgress& progress) override;

private:
    std::unique_ptr<RemoteConnection> sqlconnection;
    std::unique_ptr<TMereonPTPClient> ptplayer;
};

class TPtpSubScribtionInfo
{
public:
    explicit TPtpSubScribtionInfo(Tu_session& session);
    ~TPtpSubScribtionInfo();
    Q_DISABLE_COPY_MOVE(TPtpSubScribtionInfo)

    void Clear();
    // Logs in; raises 804 when refused.
    bool CheckPtpSubScribtion(const QString& user, const QString& password);
    // With the sync card's account; with `checkTimeOut`, a login of the same account less than a day ago counts.
    bool CheckPtpSubScribtion(bool checkTimeOut);
    // Logs in, and answers when the subscription ends; empty when the login failed.
    QString GetPtpSubScribtionInfo(const QString& user, const QString& password);
    // Deletes every file of a destination; false on any error.
    bool DeletePtpFileS(const QString& syncUuid);

    TPtpFunctions* PtpFunctions() const { return FPtpFunctions.get(); }
    int PtpServerType() const { return FPtpServerType; }
    void SetPtpServerType(int kind);
    // Logs in first when there is no address yet.
    QString PtpServerUrl();
    const QString& PtpToken() const { return FPtpToken; }
    const QString& PtpQuota() const { return FPtpQuota; }
    const QString& PtpUsedQuota() const { return FPtpUsedQuota; }
    // The guard that the clear operations send: it changes every day.
    QString DayCode() const;

    Tu_session& Session() const { return FSession; }

    QString PtpUName;
    QString PtpPwd;
    QString PtpStorBalTb;
    int PtpSubId = 0;
    int PtpExp = 0;

private:
    friend class TPtpPHPFunctions;
    friend class TPtpDatasnapFunctions;

    Tu_session& FSession;
    QString FPtpServerUrl;
    QString FPtpToken;
    QString FPtpQuota;
    QString FPtpUsedQuota;
    DateTime FLastSubScribtionCheck;
    QString FLAstPtpUser;
    QString FLAstPtpPWd;
    int FPtpServerType = 0;
    std::unique_ptr<TPtpFunctions> FPtpFunctions;
};
